// Component tests share the machine with the core's builds and tests under
// CTest: on a loaded machine a render can take seconds, so waiting is
// generous. A test that passes only with more time than this is a slow test,
// not a flaky one.
import { configure } from '@testing-library/react';

configure({ asyncUtilTimeout: 5000 });
