import { act } from '@testing-library/react';

/**
 * Lets React finish what an answer of the fake core started: a render that
 * came from a resolved fetch may have drawn the screen before its effects
 * (the window listeners a test is about to use) ran.
 */
export const settle = () => act(() => new Promise<void>((r) => setTimeout(r, 0)));
