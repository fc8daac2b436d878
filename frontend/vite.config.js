import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

// The page is laid into the executable and served from the root of the app's own scheme,
// so every file must be local (no remote fonts) and land under /assets/.
export default defineConfig({
  base: '/',
  plugins: [react()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // The logo must stay a file under /assets/, never an inlined data URL.
    assetsInlineLimit: 0,
    // WebKit-based web views: keep the -webkit- forms next to the standard ones.
    cssTarget: ['safari14', 'chrome100'],
  },
  test: {
    environment: 'jsdom',
    include: ['tests/unit/**/*.test.{js,jsx}'],
    setupFiles: ['tests/unit/setup.js'],
    restoreMocks: true,
    // A budget against hangs, not a speed check: a loaded machine may take several seconds
    // for a test that walks through the settle pause.
    testTimeout: 30000,
  },
});
