// Chromium, Debian's chromium, through puppeteer-core.
import { PuppeteerPage } from "./puppeteer.mjs";

const chromium = {
  needs: [["chromium", "chromium"]],
  library: "puppeteer-core",
  puppeteer: "chrome", executable: "chromium",
  // No traffic of its own, no name resolved, so that nothing can be
  // fetched but from the test's own server; root needs --no-sandbox.
  args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--disable-background-networking",
    "--disable-component-update", "--disable-sync",
    "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"],
  // A phone's screen is emulated, touch and all.
  touch: true,
  viewport: (s) => ({ width: s.width, height: s.height, deviceScaleFactor: s.phone ? 3 : 1,
    isMobile: Boolean(s.phone), hasTouch: Boolean(s.phone) }),
  start: (screen, site, scripts, wait) =>
    PuppeteerPage.start(chromium, screen, site, scripts, wait),
};
export default chromium;
