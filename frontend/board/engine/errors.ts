/** A syntax error of the maths language; its message is shown to the student as it is. */
export class ExpressionError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "ExpressionError";
  }
}

export const unexpected = (what: string) => new ExpressionError(`Unexpected "${what}"`);
