// The page interface in Chromium and Firefox, through puppeteer-core:
// Chromium's DevTools protocol, Firefox's WebDriver BiDi.
import { Page } from "./interface.mjs";
import { kill, watch, which } from "./processes.mjs";
import { sleep, WAIT } from "./time.mjs";

export class PuppeteerPage extends Page {
  // engine: { puppeteer: its browser, executable, args, prefs, viewport(screen), touch }
  static async start(engine, screen, site, scripts, wait = WAIT) {
    const { default: puppeteer } = await import("puppeteer-core");
    const browser = await puppeteer.launch({
      browser: engine.puppeteer, executablePath: which(engine.executable), headless: true,
      // Scripts off from the start, as a setting: puppeteer would wait
      // for them in vain if they were turned off for the tab.
      args: [...engine.args || [], ...(scripts ? [] : ["--blink-settings=scriptEnabled=false"])],
      extraPrefsFirefox: { ...engine.prefs, ...(scripts ? {} : { "javascript.enabled": false }) },
      defaultViewport: null, protocolTimeout: 3 * wait * 1000,
      // The browser's own output would drown the test's.
      dumpio: false, handleSIGINT: false, handleSIGTERM: false, handleSIGHUP: false,
    });
    const page = new PuppeteerPage(site);
    page.wait = wait;
    page.browser = browser;
    page.process = watch(browser.process());
    try {
      // A tab of its own: Firefox's first one lacks the focus, and keys
      // typed there activate no button.
      page.tab = await browser.newPage();
      await page.tab.setViewport(engine.viewport(screen));
      page.tab.setDefaultTimeout(3 * wait * 1000);
      page.logged = [];
      page.tab.on("request", (r) => page.requests.push(r.url()));
      // Its warnings and notes too: Chromium notes a page that focuses
      // twice (autofocus, then its script) as "info".
      page.tab.on("console", (m) => ["error", "warn", "info"].includes(m.type()) &&
        page.logged.push(m.text()));
      page.tab.on("pageerror", (e) => page.logged.push(String(e.message || e)));
      page.phone = screen.phone && engine.touch;
    } catch (e) {
      await page.close();
      throw e;
    }
    return page;
  }

  async open(url = this.url) {
    this.forget(url);
    this.logged.length = 0;
    await this.tab.goto(url, { waitUntil: "load", timeout: this.wait * 1000 });
  }

  js(expression) {
    return this.tab.evaluate(expression);
  }

  run(fn, ...args) {
    return this.tab.evaluate(fn, ...args);
  }

  async errors() {
    return this.logged;
  }

  async type(text) {
    const lines = text.split("\n");
    for (const [i, part] of lines.entries()) {
      if (part)
        await this.tab.keyboard.type(part);
      if (i < lines.length - 1)
        await this.tab.keyboard.press("Enter");
    }
  }

  async press(key, modifier) {
    if (modifier)
      await this.tab.keyboard.down(modifier);
    await this.tab.keyboard.press(key);
    if (modifier)
      await this.tab.keyboard.up(modifier);
  }

  tap(id) {
    return this.phone ? this.tab.tap(`#${id}`) : this.tab.click(`#${id}`);
  }

  async screenshot(file) {
    await this.tab.screenshot({ path: file });
  }

  async close() {
    try {
      await Promise.race([this.browser.close(), sleep(WAIT * 1000)]);
    } catch {
      // killed below all the same
    }
    kill(this.process);
  }
}
