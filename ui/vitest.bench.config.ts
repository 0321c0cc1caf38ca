// The library grid benchmark (bench/library_grid_bench.ts): run by hand
// after a build, never with the tests.
import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    environment: 'node',
    dir: '..',
    include: ['bench/library_grid_bench.ts'],
    globals: true,
    testTimeout: 600_000,
    hookTimeout: 600_000,
  },
});
