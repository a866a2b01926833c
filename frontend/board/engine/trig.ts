// Sine, cosine and tangent that give the exact values at whole multiples of 15°, so that
// sin 180° is 0, cos 60° is 0.5 and tan 90° is not a number (never 1.633e16).

const r2 = Math.SQRT2;
const r3 = Math.sqrt(3);
const r6 = Math.sqrt(6);
/** sin of k × 15° for k = 0 … 6. */
const sinQuarter = [0, (r6 - r2) / 4, 0.5, Math.SQRT1_2, r3 / 2, (r6 + r2) / 4, 1];
/** tan of k × 15° for k = 0 … 11. */
const tanHalf = [0, 2 - r3, 1 / r3, 1, r3, 2 + r3, NaN, -(2 + r3), -r3, -1, -1 / r3, -(2 - r3)];

/** sin of k × 15°. */
function sinStep(k: number): number {
  const n = ((k % 24) + 24) % 24;
  const half = n % 12;
  const value = sinQuarter[half <= 6 ? half : 12 - half];
  return n < 12 ? value : 0 - value;
}

const stepRadians = Math.PI / 12;
const largestStep = 24 * 1000;

/** The whole k for which the angle is k × 15°, when it is one (angles in degrees or radians). */
function stepOf(angle: number, degrees: boolean): number | undefined {
  if (!Number.isFinite(angle)) return undefined;
  if (degrees) {
    const k = angle / 15;
    return Number.isInteger(k) && Math.abs(k) <= largestStep ? k : undefined;
  }
  const k = Math.round(angle / stepRadians);
  if (Math.abs(k) > largestStep) return undefined;
  return Math.abs(angle - k * stepRadians) <= 1e-12 * Math.max(1, Math.abs(angle)) ? k : undefined;
}

export type TrigName = "sin" | "cos" | "tan";
const plain: Record<TrigName, (radians: number) => number> = { sin: Math.sin, cos: Math.cos, tan: Math.tan };

export function trig(name: TrigName, angle: number, degrees: boolean): number {
  const k = stepOf(angle, degrees);
  if (k !== undefined) {
    if (name === "sin") return sinStep(k);
    if (name === "cos") return sinStep(k + 6);
    return tanHalf[((k % 12) + 12) % 12];
  }
  if (!degrees) return plain[name](angle);
  const value = plain[name]((angle * Math.PI) / 180);
  const whole = Math.round(value);
  return Math.abs(value - whole) <= 1e-12 ? whole : value;
}
