// The motion watch that axe and the pictures wait on, in the real window: whatever moved
// between a mark and a later look counts, however short it was and whether or not it left
// an animation behind; endless motion (skeletons, loading dots) does not.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { motionWatch, pageSettled, startArdel } from "./session.mjs";

let driver;
before(async () => {
  driver = await startArdel();
});
after(async () => {
  await driver?.quit();
});

// Page-side steps around the mark, on a fresh `element` styled with the app's own keyframes.
const ended = (type) => `await new Promise((resolve) => element.addEventListener("${type}", resolve, { once: true }));`;
const cases = [
  {
    motion: "a fade under way at the mark that ends before the look",
    beforeMark: `element.style.animation = "fade 10s linear both"; document.body.append(element); await element.getAnimations()[0].ready;`,
    afterMark: `element.getAnimations()[0].finish();`,
    moved: true,
  },
  {
    motion: "a fade that leaves nothing behind, begun and ended after the mark",
    beforeMark: ``,
    afterMark: `element.style.animation = "fade 100ms linear"; document.body.append(element); ${ended("animationend")}`,
    moved: true,
  },
  {
    motion: "a transition begun and ended after the mark",
    beforeMark: `element.style.transition = "opacity 100ms linear"; element.style.opacity = "0"; document.body.append(element); getComputedStyle(element).opacity;`,
    afterMark: `element.style.opacity = "1"; ${ended("transitionend")}`,
    moved: true,
  },
  {
    motion: "an endless animation begun after the mark",
    beforeMark: ``,
    afterMark: `element.style.animation = "breathe 0.9s ease-in-out infinite"; document.body.append(element); ${ended("animationstart")} await new Promise(requestAnimationFrame);`,
    moved: false,
  },
];

for (const { motion, beforeMark, afterMark, moved } of cases)
  test(`the motion watch: ${motion}`, async () => {
    await pageSettled(driver);
    const answer = await driver.executeAsyncScript(
      `const done = arguments[0];
      const element = document.createElement("div");
      element.textContent = "moving";
      (async () => {
        const motion = ${motionWatch};
        ${beforeMark}
        const mark = motion.mark();
        ${afterMark}
        return motion.movedSince(mark);
      })().then(done, (e) => done(String(e))).finally(() => element.remove());`,
    );
    assert.equal(answer, moved);
  });
