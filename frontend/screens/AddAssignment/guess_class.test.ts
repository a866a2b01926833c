import { describe, expect, it } from "vitest";
import type { Course } from "../../api";
import { course } from "../../test/courses";
import { folderSafeName, guessClass, nameFromFiles, pathSeparator } from "./guess_class";

const coded = (id: number, name: string, code: string | null): Course => ({ ...course(id, name), code });
const os = coded(1, "Operating Systems", "COMP3301");
const bio = coded(2, "Biology 101", null);
const brief = [{ name: "a1_spec.pdf", text: "COMP3301 Operating Systems\nAssignment 1: a shell" }];

describe("guessClass", () => {
  it("a class whose code is on the first page is the match", () => {
    expect(guessClass(brief, [bio, os], null)).toEqual({
      pick: 1,
      kind: "match",
      line: "These look like Operating Systems files.",
      name: "",
    });
    expect(guessClass(brief, [bio, os], 1).kind).toBe("match");
  });

  it("a match that is not the open class says which class is open", () => {
    expect(guessClass(brief, [bio, os], 2)).toEqual({
      pick: 1,
      kind: "other",
      line: "These look like Operating Systems files, not Biology 101 (the class you have open).",
      name: "",
    });
  });

  it.each(["COMP-3301", "COMP 3301", "COMP3301"])("the code written %s counts as COMP3301", (written) => {
    const peeks = [{ name: "brief.txt", text: `${written}: brief` }];
    expect(guessClass(peeks, [coded(1, "OS", "COMP3301")], null).pick).toBe(1);
  });

  it("with no such class, a new class named by the code and the title after it", () => {
    expect(guessClass(brief, [bio], null)).toEqual({
      pick: "new",
      kind: "new",
      line: "These don’t match a class you’ve added. Found “COMP3301 · Operating Systems” on the first page.",
      name: "COMP3301 · Operating Systems",
    });
    expect(guessClass([{ name: "x.txt", text: "MATH1051\n\nweek 3" }], [], null).name).toBe("MATH1051");
  });

  it("words of the name count only when enough of them are found", () => {
    const peeks = [{ name: "cells_lab.docx", text: "Biology lab on cells" }];
    const biology = coded(3, "Cell Biology", null);
    expect(guessClass(peeks, [biology], null).pick).toBe(3);
    expect(guessClass([{ name: "x.txt", text: "biology" }], [biology], null).kind).toBe("none");
    expect(guessClass([{ name: "x.txt", text: "biology" }], [coded(4, "Biology", null)], null).pick).toBe(4);
  });

  it("two classes that score the same: no best match, the open class or none picked", () => {
    const twin = coded(5, "Operating Systems II", "COMP3301");
    expect(guessClass(brief, [os, twin], 2)).toEqual({ pick: null, kind: "none", line: "", name: "" });
    expect(guessClass(brief, [os, twin, bio], 2).pick).toBe(2);
  });

  it("nothing to go on: the open class, kind none", () => {
    expect(guessClass([], [bio], 2)).toEqual({ pick: 2, kind: "none", line: "", name: "" });
  });
});

describe("names and folders", () => {
  it.each([
    [["Assignment_2-brief.final.pdf"], "Assignment 2 brief.final"],
    [["   .txt"], "New assignment"],
    [[], "New assignment"],
    [["x".repeat(80) + ".md"], "x".repeat(60)],
  ])("nameFromFiles(%j) is %s", (names, name) => {
    expect(nameFromFiles(names)).toBe(name);
  });

  it("a class name loses what a folder cannot hold", () => {
    expect(folderSafeName(' COMP3301: OS / "Systems"?  ')).toBe("COMP3301 OS Systems");
  });

  it("folder names are joined the platform's way", () => {
    expect(pathSeparator("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15")).toBe("/");
    expect(pathSeparator("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36")).toBe("\\");
  });
});
