// Lint rules of the front end: typescript-eslint's strict rules with type information,
// the hooks rules and the accessibility checks. Prettier owns the layout (.prettierrc.json).
import path from "node:path";
import js from "@eslint/js";
import jsxA11y from "eslint-plugin-jsx-a11y";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

// The block contract, the expression engine and whatever else lives under board/ outside
// board/render/ are plain TypeScript: no React and no shell client, so they can be tested and
// reused without a page. Only the renderers (board/render/) may reach for either.
const boardPlainCode = {
  files: ["board/**/*.{ts,tsx}"],
  ignores: ["board/render/**", "**/*.test.ts"],
  rules: {
    "no-restricted-imports": [
      "error",
      {
        patterns: [
          {
            group: ["react", "react/*", "react-dom", "react-dom/*", "@testing-library/react"],
            message: "Code under board/ outside board/render/ stays free of React.",
          },
          {
            group: ["**/api", "**/api/*", "**/api/**"],
            message: "Code under board/ outside board/render/ stays free of the shell client.",
          },
        ],
      },
    ],
  },
};

// The folders stand on each other in one order, each importing only folders below it:
// api, ui, state, board, viewers, screens, app, e2e. Under screens/, a screen imports
// screens/shared/ but never another screen's folder, and shared pieces import no screen.
// Tests may reach anywhere.
const floors = ["api", "ui", "state", "board", "viewers", "screens", "app", "e2e"];
const layering = {
  meta: {
    type: "problem",
    schema: [],
    messages: {
      up: "{{from}}/ stands below {{to}}/ and may not import it.",
      screen: "{{from}} may not import {{to}}: screens share pieces through screens/shared/.",
    },
  },
  create(context) {
    const root = import.meta.dirname;
    const from = path.relative(root, context.filename).split(path.sep);
    const fromFloor = floors.indexOf(from[0]);
    if (fromFloor < 0) return {};
    const check = (source) => {
      if (!source || typeof source.value !== "string" || !source.value.startsWith(".")) return;
      const to = path.relative(root, path.resolve(path.dirname(context.filename), source.value)).split(path.sep);
      const toFloor = floors.indexOf(to[0]);
      if (toFloor > fromFloor) {
        context.report({ node: source, messageId: "up", data: { from: from[0], to: to[0] } });
      } else if (
        from[0] === "screens" &&
        to[0] === "screens" &&
        to.length >= 2 &&
        to[1] !== from[1] &&
        to[1] !== "shared"
      ) {
        context.report({
          node: source,
          messageId: "screen",
          data: { from: `screens/${from[1]}`, to: `screens/${to[1]}` },
        });
      }
    };
    return {
      ImportDeclaration: (node) => check(node.source),
      ExportNamedDeclaration: (node) => check(node.source),
      ExportAllDeclaration: (node) => check(node.source),
      ImportExpression: (node) => check(node.source),
    };
  },
};
const folderOrder = {
  files: ["**/*.{ts,tsx}"],
  ignores: ["**/*.test.{ts,tsx}", "**/*.bench.ts", "test/**"],
  plugins: { layers: { rules: { order: layering } } },
  rules: { "layers/order": "error" },
};

// A control that turns disabled while it has the focus drops the focus to the page. Controls
// are disabled through the kit (its components, or `useHeldDisabled` for a control of a
// screen's own), which keeps the focus on a control while it holds it.
const heldDisabled = {
  files: ["**/*.tsx"],
  ignores: ["ui/components/**", "**/*.test.tsx"],
  rules: {
    "no-restricted-syntax": [
      "error",
      {
        selector:
          "JSXOpeningElement[name.name=/^(button|input|select|textarea|fieldset)$/] > JSXAttribute[name.name='disabled']",
        message:
          "A disabled control drops the focus to the page: spread useHeldDisabled(...).props, or use the kit's control.",
      },
    ],
  },
};

export default tseslint.config(
  { ignores: ["node_modules/**", "../dist/**"] },
  js.configs.recommended,
  ...tseslint.configs.strictTypeChecked,
  {
    languageOptions: {
      parserOptions: { projectService: true, tsconfigRootDir: import.meta.dirname },
    },
  },
  {
    rules: {
      // Event handlers are arrow shorthands that call a void function: `() => close()`.
      "@typescript-eslint/no-confusing-void-expression": ["error", { ignoreArrowShorthand: true }],
      // Counts and sizes go into messages as they are.
      "@typescript-eslint/restrict-template-expressions": ["error", { allowNumber: true }],
      // Commands reject with the shell's own error value ({kind, message} or its text), which
      // callers read as it is; wrapping it in an Error would lose that shape.
      "@typescript-eslint/only-throw-error": "off",
      "@typescript-eslint/prefer-promise-reject-errors": "off",
      // Values from the shell, stored JSON and the DOM are checked at run time even where their
      // declared types say the check cannot fail.
      "@typescript-eslint/no-unnecessary-condition": "off",
      // Asserted where an index is in range or the value was just checked: code points inside
      // the text being read, the root element of index.html.
      "@typescript-eslint/no-non-null-assertion": "off",
      // Unions name the expected values beside the open type they accept (IconName | string).
      "@typescript-eslint/no-redundant-type-constituents": "off",
      // Fakes and handlers are async to match the interfaces they implement.
      "@typescript-eslint/require-await": "off",
    },
  },
  {
    files: ["**/*.{ts,tsx}"],
    plugins: { "react-hooks": reactHooks },
    rules: reactHooks.configs.recommended.rules,
  },
  { files: ["**/*.tsx"], ...jsxA11y.flatConfigs.strict },
  { files: ["**/*.js"], ...tseslint.configs.disableTypeChecked },
  boardPlainCode,
  folderOrder,
  heldDisabled,
);
