import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it } from "vitest";
import type { Card } from "../../api";
import type { Reply } from "../../api/fake_shell";
import { course } from "../../test/courses";
import { showApp, type ShownApp } from "../../test/show_app";

const biology = course(1, "Biology");
const chemistry = course(2, "Chemistry");
const card = (id: string, courseId: number, concept: string, front: string): Card => ({
  id,
  courseId,
  concept,
  front,
  back: `Back of ${front}`,
  dueAt: 1_700_000_000,
  intervalDays: 0,
  reps: 0,
});
const due = [
  card("s1-0-f1", 1, "cells", "What is a cell?"),
  card("s2-3-f1", 2, "", "What is a mole?"),
  card("s1-4-f2", 1, "osmosis", "What is osmosis?"),
];

let app: ShownApp | undefined;
afterEach(() => {
  app?.restore();
  app = undefined;
});

function open(script: Record<string, Reply>) {
  return showApp({ name: "cards" }, [biology, chemistry], { review_card: { result: null }, ...script });
}
const pill = () => document.querySelector(".strip .pill")?.textContent;
const stage = () => document.querySelector(".card-stage") as HTMLElement;

async function rate(front: string, rating: string) {
  await screen.findByText(front);
  await userEvent.click(screen.getByRole("button", { name: "Show answer" }));
  await userEvent.click(screen.getByRole("button", { name: rating }));
}

describe("the Flashcards screen", () => {
  it("asks for the due cards of every course and reviews them one at a time, each rating stored", async () => {
    app = await open({ due_cards: { result: due } });
    expect(await screen.findByRole("heading", { level: 1, name: "Flashcards" })).toBeVisible();
    await screen.findByText("What is a cell?");
    expect(app.shell.argsOf("due_cards")).toEqual([{ courseId: null }]);
    expect(pill()).toBe("3 due");
    expect(within(stage()).getByText("Biology · cells")).toBeVisible();
    expect(stage().querySelectorAll(".board-block")).toHaveLength(1);

    await rate("What is a cell?", "Good");
    expect(within(stage()).getByText("Rated “good”.")).toBeVisible();
    expect(await screen.findByText("What is a mole?")).toBeVisible();
    expect(pill()).toBe("2 due · 1 done");
    // A card without a concept names its course alone; the new card starts unflipped.
    expect(within(stage()).getByText("Chemistry")).toBeVisible();
    expect(within(stage()).queryByText("Rated", { exact: false })).toBeNull();

    await rate("What is a mole?", "Again");
    await screen.findByText("What is osmosis?");
    expect(pill()).toBe("1 due · 2 done");
    await rate("What is osmosis?", "Easy");

    expect(await screen.findByText("All caught up")).toBeVisible();
    expect(screen.getByText("You reviewed 3 cards. They'll come back just before you'd forget them.")).toBeVisible();
    expect(within(document.querySelector(".decks") as HTMLElement).getByText("Decks")).toBeVisible();
    expect(pill()).toBe("0 due · 3 done");
    expect(app.shell.argsOf("review_card")).toEqual([
      { cardId: "s1-0-f1", rating: "good" },
      { cardId: "s2-3-f1", rating: "again" },
      { cardId: "s1-4-f2", rating: "easy" },
    ]);
    expect(app.shell.argsOf("due_cards")).toHaveLength(1);
  });

  it("moves the focus on to the next card, then to the way back to studying", async () => {
    app = await open({ due_cards: { result: due.slice(0, 2) } });
    await rate("What is a cell?", "Good");
    await screen.findByText("What is a mole?");
    await waitFor(() => expect(document.activeElement).toBe(screen.getByRole("button", { name: "Show answer" })));
    await userEvent.keyboard("{Enter}");
    await userEvent.click(screen.getByRole("button", { name: "Easy" }));
    const onward = await screen.findByRole("button", { name: "Back to studying" });
    await waitFor(() => expect(document.activeElement).toBe(onward));
    await userEvent.click(onward);
    await waitFor(() => expect(app?.store.getSnapshot().route?.name).toBe("home"));
  });

  it.each([
    [1, "You reviewed 1 card. They'll come back just before you'd forget them."],
    [2, "You reviewed 2 cards. They'll come back just before you'd forget them."],
  ])("after %i rating(s) the empty deck counts them", async (count, text) => {
    app = await open({ due_cards: { result: due.slice(0, count) } });
    for (const shown of due.slice(0, count)) await rate(shown.front, "Hard");
    expect(await screen.findByText(text)).toBeVisible();
  });

  it("with nothing due: Nothing due", async () => {
    app = await open({ due_cards: { result: [] } });
    expect(await screen.findByText("Nothing due")).toBeVisible();
    expect(screen.getByText("Flashcards from your study sessions appear here when they're due.")).toBeVisible();
    expect(pill()).toBe("0 due");
  });

  it("a flip sends nothing; only a rating goes to the card scheduler", async () => {
    app = await open({ due_cards: { result: due } });
    await screen.findByText("What is a cell?");
    await userEvent.click(screen.getByRole("button", { name: "Show answer" }));
    expect(screen.getByText("Back of What is a cell?")).toBeVisible();
    expect(app.shell.argsOf("review_card")).toEqual([]);
    expect(app.shell.argsOf("session_event")).toEqual([]);
  });

  it("a rating that is not stored says why and draws the card again unrated, to be rated again", async () => {
    app = await open({
      due_cards: { result: due.slice(0, 2) },
      review_card: { error: { kind: "server", message: "database is locked" } },
    });
    await rate("What is a cell?", "Good");
    expect(await screen.findByRole("alert")).toHaveTextContent("database is locked");
    expect(within(stage()).queryByText("Rated", { exact: false })).toBeNull();
    expect(screen.getByRole("button", { name: "Show answer" })).toBeVisible();
    expect(screen.getByText("What is a cell?")).toBeVisible();
    expect(pill()).toBe("2 due");

    app.shell.script("review_card", { result: null });
    await rate("What is a cell?", "Hard");
    expect(screen.queryByRole("alert")).toBeNull();
    expect(await screen.findByText("What is a mole?")).toBeVisible();
    expect(pill()).toBe("1 due · 1 done");
    expect(app.shell.argsOf("review_card")).toEqual([
      { cardId: "s1-0-f1", rating: "good" },
      { cardId: "s1-0-f1", rating: "hard" },
    ]);
  });

  it("due cards that cannot be read show nothing and go to the error reports", async () => {
    app = await open({ due_cards: { error: { kind: "server", message: "no such table: cards" } } });
    await waitFor(() => expect(app!.shell.argsOf("send_feedback")).toHaveLength(1));
    expect(document.querySelector(".flashcards-centre")).toBeEmptyDOMElement();
    expect(pill()).toBeUndefined();
  });
});
