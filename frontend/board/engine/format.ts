/** A number as the maths tools show it. */
export function formatNumber(value: number): string {
  if (Number.isNaN(value)) return "Not a number";
  if (value === Infinity) return "∞";
  if (value === -Infinity) return "−∞";
  const magnitude = Math.abs(value);
  if (value !== 0 && (magnitude >= 1e12 || magnitude < 1e-9)) {
    return value.toExponential(8).replace(/\.?0+e/, "e");
  }
  return String(Number(value.toPrecision(12)));
}
