import { resolve } from "node:path";
import { defineConfig } from "vite";

// The Manager's console page: a second entry, built into its own folder so that only the
// Manager embeds and serves it. The page is written as manager.html, the name the Manager's
// page server reads.
export default defineConfig({
  base: "/",
  publicDir: false,
  build: {
    outDir: "dist-manager",
    assetsDir: "assets",
    emptyOutDir: true,
    sourcemap: false,
    assetsInlineLimit: 0,
    rollupOptions: { input: { manager: resolve(import.meta.dirname, "manager/index.html") } },
  },
  plugins: [
    {
      name: "manager-page-name",
      enforce: "post",
      generateBundle(_options, bundle) {
        for (const file of Object.values(bundle)) {
          if (file.fileName === "manager/index.html") file.fileName = "manager.html";
        }
      },
    },
  ],
});
