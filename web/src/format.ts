// Figures written for people, following an answer's unit (money, percent, days, digit grouping).
import type { Unit } from "./types";

export function formatValue(value: unknown, unit?: Unit): string {
  if (value === null || value === undefined) return "–";
  if (typeof value !== "number") return String(value);
  if (!Number.isFinite(value)) return String(value);
  const locale = unit?.style === "indian" ? "en-IN" : "en-US";
  const decimals = unit?.decimals ?? (Number.isInteger(value) ? 0 : 2);
  const options: Intl.NumberFormatOptions = { minimumFractionDigits: decimals, maximumFractionDigits: decimals };
  const plain = (v: number) => new Intl.NumberFormat(locale, options).format(v);
  switch (unit?.kind) {
    case "money":
      if (unit.currency && /^[A-Z]{3}$/.test(unit.currency)) {
        try {
          return new Intl.NumberFormat(locale, { ...options, style: "currency", currency: unit.currency }).format(
            value,
          );
        } catch {
          return `${unit.currency} ${plain(value)}`;
        }
      }
      return plain(value);
    case "percent":
      return `${plain(value)}%`;
    case "days":
      return `${plain(value)} ${value === 1 ? "day" : "days"}`;
    case "year":
      // A year is a name for a time, never a quantity: 1990, not "1,990".
      return String(Math.round(value));
    case "duration":
      return durationText(value);
    default:
      return plain(value);
  }
}

// A short form for chart axes: 1.2K, 3.4M.
export function formatAxis(value: number, unit?: Unit): string {
  if (unit?.kind === "year") return String(Math.round(value));
  const abs = Math.abs(value);
  const compact = new Intl.NumberFormat(unit?.style === "indian" ? "en-IN" : "en-US", {
    notation: abs >= 10000 ? "compact" : "standard",
    maximumFractionDigits: abs >= 10000 ? 1 : 2,
  }).format(value);
  return unit?.kind === "percent" ? `${compact}%` : compact;
}

// Seconds as files write times: "57.95", "1:56.42", "2:03:12", to at most four decimals.
export function durationText(seconds: number): string {
  const sign = seconds < 0 ? "-" : "";
  const scaled = Math.round(Math.abs(seconds) * 10000);
  const whole = Math.floor(scaled / 10000);
  const fraction = String(scaled % 10000).padStart(4, "0").replace(/0+$/, "");
  const tail = fraction ? `.${fraction}` : "";
  const hours = Math.floor(whole / 3600);
  const minutes = Math.floor((whole % 3600) / 60);
  const secs = whole % 60;
  const two = (n: number) => String(n).padStart(2, "0");
  if (hours > 0) return `${sign}${hours}:${two(minutes)}:${two(secs)}${tail}`;
  if (minutes > 0) return `${sign}${minutes}:${two(secs)}${tail}`;
  return `${sign}${secs}${tail}`;
}
