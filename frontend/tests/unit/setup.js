import { afterEach } from 'vitest';
import { cleanup } from '@testing-library/react';
import { installFakeCanvas } from './fakeCanvas.js';

installFakeCanvas();

afterEach(() => {
  cleanup();
  delete window.tramelia;
});
