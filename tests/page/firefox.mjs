// Firefox, Debian's firefox-esr, through puppeteer-core.
import { PuppeteerPage } from "./puppeteer.mjs";

const firefox = {
  needs: [["firefox-esr", "firefox-esr"]],
  library: "puppeteer-core",
  puppeteer: "firefox", executable: "firefox-esr",
  // puppeteer's profile already stops updates, telemetry and the like;
  // with no name resolved, nothing else goes out either.
  prefs: { "network.dns.disabled": true, "network.prefetch-next": false,
    "network.http.speculative-parallel-limit": 0 },
  // Firefox through WebDriver BiDi emulates no phone: the viewport is
  // the phone's, its pixel ratio too.
  viewport: (s) => ({ width: s.width, height: s.height, deviceScaleFactor: s.phone ? 3 : 1 }),
  start: (screen, site, scripts, wait) =>
    PuppeteerPage.start(firefox, screen, site, scripts, wait),
};
export default firefox;
