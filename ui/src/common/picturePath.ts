// Pictures of a map lie in the data folder; a stored path that is a web
// address (a scheme such as "https://") is none of them and is not shown.
const URL_SCHEME = /^[a-z][a-z0-9+.-]*:\/\//i;

export const isWebAddress = (path: string) => URL_SCHEME.test(path);
