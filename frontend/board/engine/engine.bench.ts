import { bench, describe } from "vitest";
import { calcEvaluate } from ".";

// 10,000 working-pad lines of the kinds students type, from a seeded generator, against the
// bare Number() conversion of the same lines' numbers.

function seeded(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

const random = seeded(7);
const number = () => (random() < 0.6 ? String(Math.floor(random() * 100)) : (random() * 50).toFixed(2));
const shapes: ((n: () => string) => string)[] = [
  (n) => `${n()}*${n()}+${n()}`,
  (n) => `${n()}^2 - ${n()}`,
  (n) => `sqrt(${n()}) + ${n()}`,
  (n) => `2 sin(${n()}) + √${n()}`,
  (n) => `(${n()}+${n()})(${n()}-${n()})`,
  (n) => `${n()}/${n()} - ${n()}`,
  (n) => `ln(${n()})/${n()}`,
  (n) => `|${n()} - ${n()}|`,
  (n) => `${n()}! + ${n()}`,
  (n) => `${n()} × ${n()} ÷ ${n()}`,
];
const lines = Array.from({ length: 10_000 }, () => shapes[Math.floor(random() * shapes.length)](number));
const numbers = lines.map((line) => line.match(/\d+(?:\.\d+)?/g) ?? []);

let sink = 0;

describe("10,000 pad lines", () => {
  bench("parse and evaluate", () => {
    for (const line of lines) {
      const result = calcEvaluate(line, 0, false);
      if ("value" in result) sink += result.value;
    }
  });

  bench("Number() of their numbers", () => {
    for (const texts of numbers) for (const text of texts) sink += Number(text);
  });
});

export { sink };
