// How the client and the browser tests (e2e/ reads this file too) are formatted. Prettier's defaults
// give the rest: double quotes, semicolons, trailing commas; this width changes the fewest lines of
// the code as it was written.
/** @type {import("prettier").Config} */
export default { printWidth: 138 };
