// The brand: read from the element the server writes into the start page, merged over the
// built-in defaults; asked from the API only when the element is missing or names no product.
import { get } from "./api";
import type { Brand } from "./types";

const kDefaults: Brand = {
  id: "kestrane",
  product: "Kestrane",
  product_versioned: "Kestrane 3",
  short_name: "Kestrane",
  company: "",
  default: true,
};

export async function loadBrand(): Promise<Brand> {
  const element = document.querySelector<HTMLMetaElement>('meta[name="ks-brand"]');
  let brand: Partial<Brand> = {};
  if (element?.content) {
    try {
      brand = JSON.parse(element.content) as Partial<Brand>;
    } catch {
      brand = {};
    }
  }
  if (!brand.product) {
    try {
      brand = await get<Brand>("/api/brand", { quiet: true });
    } catch {
      brand = {};
    }
  }
  return { ...kDefaults, ...brand };
}
