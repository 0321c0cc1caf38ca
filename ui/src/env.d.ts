/// <reference types="vite/client" />
declare const __APP_VERSION__: string;
/** The day of the build, year-month-day. */
declare const __BUILD_DATE__: string;
/** The short id of the source revision, "+" at its end for a changed work tree; empty outside a git checkout. */
declare const __BUILD_COMMIT__: string;
