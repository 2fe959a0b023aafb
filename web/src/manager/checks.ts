// What the browser checks before it sends a new password or a changed setting; the server
// checks again.
export interface SettingItem {
  key: string;
  kind: string;
  min?: number;
  max?: number;
}

// What is wrong with `value` for `item`, or "" when nothing is. An empty value is left to the
// server (it means the default).
export function settingProblem(item: SettingItem, value: string): string {
  if (value === "") return "";
  if (/["'\r\n]/.test(value)) return "Leave out quotes and line breaks.";
  switch (item.kind) {
    case "number": {
      if (!/^\d+$/.test(value)) return "Use digits only.";
      const number = Number(value);
      const min = item.min ?? 0;
      if (number < min) return `Use at least ${min}.`;
      if (item.max && item.max > 0 && number > item.max) return `Use at most ${item.max}.`;
      return "";
    }
    case "address": {
      const match = /:(\d+)$/.exec(value);
      const port = match ? Number(match[1]) : 0;
      return port >= 1 && port <= 65535 ? "" : "End the address with a colon and a port from 1 to 65535, as in :8080.";
    }
    case "path":
      return /^(\/|[A-Za-z]:[\\/]|\\\\)/.test(value) ? "" : "Give a full path, beginning with / (or C:\\ on Windows).";
    default:
      return "";
  }
}

// What is wrong with a new password, or "" when the browser finds nothing.
export function passwordProblem(current: string, next: string, repeat: string, min: number): string {
  if (next.length < min) return `Use at least ${min} characters.`;
  const kinds = [/[a-z]/, /[A-Z]/, /[0-9]/, /[^a-zA-Z0-9]/].filter((kind) => kind.test(next)).length;
  if (kinds < 3) return "Use at least three of: lower-case letters, capital letters, digits, other characters.";
  if (next !== repeat) return "The two new passwords differ.";
  if (next === current) return "The new password must differ from the current one.";
  return "";
}
