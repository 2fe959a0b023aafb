import { defineConfig } from "vite";

// Everything the page needs is bundled: the program serves dist/ and nothing is fetched from
// elsewhere at run time. Bundle names carry a content hash, so they can be cached for a year.
export default defineConfig({
  base: "/",
  build: {
    outDir: "dist",
    assetsDir: "assets",
    emptyOutDir: true,
    sourcemap: false,
    assetsInlineLimit: 0,
  },
});
