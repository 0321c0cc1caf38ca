// The interface's benchmarks (bench/*_bench.ts): run by hand, never with the
// tests; the library grid one after a build. A name filters: `... markdown`.
import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    environment: 'node',
    dir: '..',
    include: ['bench/library_grid_bench.ts', 'bench/markdown_bench.ts'],
    globals: true,
    testTimeout: 600_000,
    hookTimeout: 600_000,
  },
});
