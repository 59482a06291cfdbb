// The browser tests are formatted like the client.
export { default } from "../web/prettier.config.js";
