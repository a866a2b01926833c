// The student's hands and eyes on the road: controls found by their role and accessible
// name, texts as shown, keys and clicks through WebDriver, screenshots of the window, and the
// time each step waits on the program.
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { geometry } from "./desktop.mjs";

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The page side of the look-ups: what a role means, and an element's accessible name as
// assistive technology computes it for these controls (label, labelled-by, the label
// element, then the text), visible elements only.
const FIND = `
const [role, name, all] = arguments;
const roles = {
  button: 'button, [role=button], input[type=button], input[type=submit]',
  link: 'a[href], [role=link]',
  tab: '[role=tab]',
  textbox: 'input:not([type]), input[type=text], input[type=email], input[type=search], input[type=date], input[type=time], textarea, [role=textbox], [contenteditable=true]',
  checkbox: 'input[type=checkbox], [role=checkbox], [role=switch]',
  radio: 'input[type=radio], [role=radio]',
  combobox: 'select, [role=combobox]',
  heading: 'h1, h2, h3, h4, h5, h6, [role=heading]',
  dialog: 'dialog[open], [role=dialog], [role=alertdialog]',
  status: '[role=status], [role=alert], [aria-live]',
  region: 'section[aria-label], [role=region], nav, main, aside',
  list: 'ol, ul, [role=list]',
  listitem: 'li, [role=listitem]',
  option: 'option, [role=option]',
  img: 'img[alt], [role=img]',
  note: '[role=note]',
  note: '[role=note]',
};
const text = (e) => (e.textContent || '').replace(/\\s+/g, ' ').trim();
const nameOf = (e) => {
  const label = e.getAttribute('aria-label');
  if (label) return label.trim();
  const by = e.getAttribute('aria-labelledby');
  if (by) return by.split(/\\s+/).map((id) => document.getElementById(id)).filter(Boolean).map(text).join(' ');
  if (e.id) {
    const tag = document.querySelector('label[for="' + CSS.escape(e.id) + '"]');
    if (tag) return text(tag);
  }
  const wrap = e.closest('label');
  if (wrap && wrap !== e) return text(wrap);
  if (e.tagName === 'IMG') return e.getAttribute('alt') || '';
  if (e.tagName === 'IMG') return e.getAttribute('alt') || '';
  if (e.tagName === 'INPUT' && (e.type === 'button' || e.type === 'submit')) return e.value;
  if (/^(INPUT|TEXTAREA)$/.test(e.tagName)) return e.getAttribute('placeholder') || e.getAttribute('title') || '';
  return text(e) || e.getAttribute('title') || '';
};
const shown = (e) => e.getClientRects().length > 0 && !e.closest('[hidden], [aria-hidden=true], [inert]') && getComputedStyle(e).visibility !== 'hidden';
const matches = (n) => (name.regex ? new RegExp(name.regex, name.flags).test(n) : n === name.text);
const found = [...document.querySelectorAll(roles[role])].filter((e) => shown(e) && matches(nameOf(e)));
return all ? found : found[0] ?? null;`;

const asName = (name) => (name instanceof RegExp ? { regex: name.source, flags: name.flags } : { text: name });
const describe = (name) => (name instanceof RegExp ? String(name) : `“${name}”`);

export class Student {
  constructor(driver, windowId, folder, clock) {
    this.driver = driver;
    this.windowId = windowId;
    this.folder = folder;
    this.clock = clock;
    this.shot = 0;
    mkdirSync(folder, { recursive: true });
  }

  run(body, ...args) {
    return this.driver.executeScript(body, ...args);
  }

  /** Polls `probe` until it gives a truthy value, every 25 ms, for at most `limit` ms. */
  async until(probe, what, limit = 60000) {
    const end = Date.now() + limit;
    let last = null;
    for (;;) {
      try {
        const value = await probe();
        if (value) return value;
      } catch (error) {
        last = error;
      }
      if (Date.now() > end)
        throw new Error(`${what} did not come about in ${limit} ms${last ? ` (${last.message})` : ""}`);
      await pause(25);
    }
  }

  /** The shown element of a role and accessible name (text, or a RegExp), or null. */
  find(role, name) {
    return this.run(FIND, role, asName(name), false);
  }
  findAll(role, name) {
    return this.run(FIND, role, asName(name), true);
  }
  /** Waits for the element of a role and name to show. */
  sees(role, name, limit) {
    return this.until(() => this.find(role, name), `the ${role} ${describe(name)}`, limit);
  }
  /** Waits until no element of that role and name shows. */
  missing(role, name, limit) {
    return this.until(async () => (await this.find(role, name)) === null, `the ${role} ${describe(name)} gone`, limit);
  }
  /** Waits until a control is there and enabled, then clicks it. */
  async press(name, role = "button") {
    const control = await this.until(
      async () => {
        const found = await this.find(role, name);
        return found && (await found.isEnabled()) ? found : null;
      },
      `the enabled ${role} ${describe(name)}`,
    );
    await this.click(control);
    return control;
  }
  /** Clicks an element. When something covers it, the student skips the coach-mark tips if
   * they are what covers it, or waits for the cover (a toast) to go, and clicks again. */
  async click(element) {
    await this.until(
      async () => {
        try {
          await element.click();
          return true;
        } catch (error) {
          if (error.name !== "ElementClickInterceptedError") throw error;
          await this.skipTips();
          return false;
        }
      },
      "a click on a covered control",
      10000,
    );
  }
  /** Skips the coach-mark tips when one shows; whether one did. */
  async skipTips() {
    const skip = (await this.find("button", "Skip tips")) ?? (await this.find("button", "Done"));
    if (!skip) return false;
    await skip.click();
    await this.missing("note", /./);
    return true;
  }
  /** Types into the text box of that name, after focusing it. */
  async type(name, text) {
    const box = await this.sees("textbox", name);
    await this.click(box);
    await box.sendKeys(text);
    return box;
  }
  /** Presses Enter in the text box of that name. */
  async enter(name) {
    const box = await this.sees("textbox", name);
    await box.sendKeys("\uE007");
    return box;
  }

  /** The page's visible text, as the student reads it. */
  pageText() {
    return this.run("return document.body.innerText");
  }
  /** Waits until the page shows this text (or matches this RegExp); gives the matched text. */
  reads(text, limit) {
    return this.until(
      async () => {
        const page = await this.pageText();
        if (text instanceof RegExp) return page.match(text)?.[0] ?? null;
        return page.includes(text) ? text : null;
      },
      `the text ${describe(text)}`,
      limit,
    );
  }
  /** The main heading of the screen. */
  async heading() {
    const [first] = await this.findAll("heading", /.+/);
    return first ? (await first.getText()).trim() : null;
  }
  headingIs(title, limit) {
    return this.until(async () => (await this.heading()) === title, `the heading “${title}”`, limit);
  }

  /** One step of the road: the student's action, then the program's answer awaited; the
   * time between counts as the program's. With `watching`, the answer is watched for from
   * before the action, for an answer that may come and go while the action is still busy
   * (a toast during a drag). */
  async step(name, action, answered, { watching = false } = {}) {
    const started = performance.now();
    const early = watching ? answered() : null;
    early?.catch(() => {}); // awaited below; a failure is not to end the run while the action runs
    await action();
    const value = await (early ?? answered());
    this.clock.add(name, performance.now() - started);
    return value;
  }

  /** A picture of the window once the page has settled (no finite animation running, fonts
   * loaded), numbered in road order. */
  async screenshot(name) {
    await this.until(
      () =>
        this.run(`return document.fonts.status === "loaded" && document.getAnimations().every((a) =>
          a.playState !== "running" || a.effect?.getComputedTiming().endTime === Infinity)`),
      "the page settling",
      10000,
    ).catch(() => {}); // a page still moving is pictured as it is
    await this.run("return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))");
    this.shot += 1;
    const file = join(this.folder, `${String(this.shot).padStart(2, "0")}-${name}.png`);
    const { x, y, width, height } = geometry(this.windowId);
    execFileSync(process.env.SCREEN_GRAB, [file, String(x), String(y), String(width), String(height)]);
    return file;
  }
}

/** The program's own time on the road: from each step's action to the program's answer (the
 * road's service answers at once, so none of it is the service's). */
export class Clock {
  constructor() {
    this.steps = [];
  }
  add(name, ms) {
    this.steps.push({ name, ms });
  }
  total() {
    return this.steps.reduce((sum, s) => sum + s.ms, 0);
  }
}
