import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { expect, it, vi } from "vitest";
import { LicencesBlock } from "./LicencesBlock";

vi.mock("virtual:licences", () => {
  throw new Error("the chunk did not load");
});

it("a licence list that cannot be loaded says so and offers the button again", async () => {
  render(<LicencesBlock />);
  await userEvent.click(screen.getByRole("button", { name: "Show licences" }));
  expect(await screen.findByRole("alert")).toHaveTextContent("I couldn’t load the licences. Try again.");
  expect(screen.getByRole("button", { name: "Show licences" })).toBeEnabled();
});
