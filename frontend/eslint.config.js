// Lint rules of the front end: typescript-eslint's strict rules with type information,
// the hooks rules and the accessibility checks. Prettier owns the layout (.prettierrc.json).
import js from "@eslint/js";
import jsxA11y from "eslint-plugin-jsx-a11y";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

// The block contract, the expression engine and whatever else lives under board/ outside
// board/render/ are plain TypeScript: no React and no shell client, so they can be tested and
// reused without a page. Only the renderers (board/render/) may reach for either.
const boardPlainCode = {
  files: ["board/**/*.{ts,tsx}"],
  ignores: ["board/render/**"],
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
);
