import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createLogger } from 'vite';
import { defineConfig, type Plugin } from 'vitest/config';

// Dates in tests are formatted in a fixed zone.
if (process.env.VITEST) process.env.TZ = 'Europe/Berlin';

const here = dirname(fileURLToPath(import.meta.url));
const pkg = JSON.parse(readFileSync(join(here, 'package.json'), 'utf8')) as { version: string };

// This build's own date and source revision; "+" marks a work tree with changes.
function git(...args: string[]): string {
  try {
    return execFileSync('git', args, { cwd: here, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim();
  } catch {
    return '';
  }
}
function buildCommit(): string {
  const id = git('rev-parse', '--short=7', 'HEAD');
  if (!id) return '';
  return git('status', '--porcelain', '--untracked-files=no') ? `${id}+` : id;
}
const BUILD_DATE = new Date().toISOString().slice(0, 10);

// The shipped web fonts: Latin and Latin-Extended files of the three families,
// copied from the @fontsource packages with their licence texts. Fixed names,
// so that the style sheet can point at /fonts/ without the bundler's hashes.
const FONT_FILES: [pkg: string, file: string][] = [];
for (const w of ['500', '600', '700']) {
  for (const sub of ['latin', 'latin-ext']) {
    FONT_FILES.push(['@fontsource/barlow-condensed', `barlow-condensed-${sub}-${w}-normal.woff2`]);
  }
}
for (const sub of ['latin', 'latin-ext']) {
  FONT_FILES.push(['@fontsource-variable/inter', `inter-${sub}-wght-normal.woff2`]);
  FONT_FILES.push(['@fontsource-variable/jetbrains-mono', `jetbrains-mono-${sub}-wght-normal.woff2`]);
}
const FONT_LICENSES: [pkg: string, name: string][] = [
  ['@fontsource/barlow-condensed', 'OFL-BarlowCondensed.txt'],
  ['@fontsource-variable/inter', 'OFL-Inter.txt'],
  ['@fontsource-variable/jetbrains-mono', 'OFL-JetBrainsMono.txt'],
];

function shippedFiles(): Plugin {
  let outDir = '';
  return {
    name: 'vantrel-shipped-files',
    apply: 'build',
    configResolved(cfg) {
      outDir = resolve(cfg.root, cfg.build.outDir);
    },
    writeBundle() {
      const fonts = join(outDir, 'fonts');
      mkdirSync(fonts, { recursive: true });
      for (const [p, f] of FONT_FILES) {
        copyFileSync(join(here, 'node_modules', p, 'files', f), join(fonts, f));
      }
      for (const [p, name] of FONT_LICENSES) {
        copyFileSync(join(here, 'node_modules', p, 'LICENSE'), join(fonts, name));
      }
      copyFileSync(join(here, 'fonts-README.txt'), join(fonts, 'README.txt'));
      mkdirSync(join(outDir, 'licenses'), { recursive: true });
      copyFileSync(
        join(here, '..', 'licenses', 'THIRD-PARTY-NOTICES.txt'),
        join(outDir, 'licenses', 'THIRD-PARTY-NOTICES.txt'),
      );
    },
  };
}

// The fonts are copied after the bundle is written, so the style sheet's
// /fonts/ addresses are meant to stay as they are: keep that notice quiet.
const logger = createLogger();
const warnOnce = logger.warnOnce.bind(logger);
const warn = logger.warn.bind(logger);
const quiet = (msg: string) => msg.includes("didn't resolve at build time");
logger.warn = (msg, opts) => (quiet(msg) ? undefined : warn(msg, opts));
logger.warnOnce = (msg, opts) => (quiet(msg) ? undefined : warnOnce(msg, opts));

export default defineConfig({
  customLogger: logger,
  esbuild: { jsx: 'automatic' },
  define: {
    __APP_VERSION__: JSON.stringify(pkg.version),
    __BUILD_DATE__: JSON.stringify(BUILD_DATE),
    __BUILD_COMMIT__: JSON.stringify(buildCommit()),
  },
  plugins: [shippedFiles()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    cssCodeSplit: false,
    assetsInlineLimit: 0,
    modulePreload: false,
    reportCompressedSize: true,
    rollupOptions: {
      output: {
        // One script and one style sheet under fixed names: the core embeds
        // them and hashes the script for its content security policy.
        entryFileNames: 'assets/index.js',
        chunkFileNames: 'assets/index.js',
        assetFileNames: (info) =>
          (info.names ?? []).some((n) => n.endsWith('.css')) ? 'assets/index.css' : 'assets/[name][extname]',
        inlineDynamicImports: true,
      },
    },
  },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{ts,tsx}'],
    globals: false,
    restoreMocks: true,
    setupFiles: ['src/test/setup.ts'],
    testTimeout: 20000,
  },
});
