import { expect, test } from "vitest";
import { passwordProblem, settingProblem, type SettingItem } from "./checks";

const number: SettingItem = { key: "KS_BACKUP_KEEP", kind: "number", min: 1, max: 100 };
const unbounded: SettingItem = { key: "KS_X", kind: "number" };
const address: SettingItem = { key: "KS_LISTEN", kind: "address" };
const path: SettingItem = { key: "KS_DATA_DIR", kind: "path" };
const list: SettingItem = { key: "KS_SSO", kind: "list" };

test.each<[SettingItem, string, string]>([
  [number, "", ""],
  [number, "7", ""],
  [number, "0", "Use at least 1."],
  [number, "101", "Use at most 100."],
  [number, "-1", "Use digits only."],
  [number, "1.5", "Use digits only."],
  [unbounded, "0", ""],
  [unbounded, "99999", ""],
  [address, ":8080", ""],
  [address, "0.0.0.0:443", ""],
  [address, "[::1]:65535", ""],
  [address, "host:0", "End the address with a colon and a port from 1 to 65535, as in :8080."],
  [address, "host:65536", "End the address with a colon and a port from 1 to 65535, as in :8080."],
  [address, "host", "End the address with a colon and a port from 1 to 65535, as in :8080."],
  [path, "/var/lib/x", ""],
  [path, "C:\\data", ""],
  [path, "d:/data", ""],
  [path, "\\\\server\\share", ""],
  [path, "data", "Give a full path, beginning with / (or C:\\ on Windows)."],
  [list, 'a"b', "Leave out quotes and line breaks."],
  [list, "a\nKS_EVIL=1", "Leave out quotes and line breaks."],
])("%o takes %j: %j", (item, value, problem) => {
  expect(settingProblem(item, value)).toBe(problem);
});

test.each([
  ["Short1!", "Short1!", "old", "Use at least 12 characters."],
  [
    "alllowercase1",
    "alllowercase1",
    "old",
    "Use at least three of: lower-case letters, capital letters, digits, other characters.",
  ],
  ["Good-Password1", "Good-Password2", "old", "The two new passwords differ."],
  ["Good-Password1", "Good-Password1", "Good-Password1", "The new password must differ from the current one."],
  ["Good-Password1", "Good-Password1", "old", ""],
  ["lower UPPER  x", "lower UPPER  x", "old", ""],
])("a new password %j (repeated %j, current %j): %j", (next, repeat, current, problem) => {
  expect(passwordProblem(current, next, repeat, 12)).toBe(problem);
});
