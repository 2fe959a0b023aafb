// What every screen of the signed-in page shares.
import type { Brand, Me } from "./types";

export interface Context {
  brand: Brand;
  me: Me;
  // Reads the signed-in user again (after a change of password, terms or two-step state).
  refresh(): Promise<void>;
}
