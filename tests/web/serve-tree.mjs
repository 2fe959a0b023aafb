// `serve` hands out the web client's tree only: neither the Manager's page nor its bundles.
import { readFileSync } from "node:fs";
import path from "node:path";
import { sourceDir } from "./harness.mjs";

export async function run(t) {
  const page = readFileSync(
    path.join(sourceDir, "web", "dist-manager", "manager.html"),
    "utf8",
  );
  const bundles = [...page.matchAll(/\/assets\/manager-[^"]+/g)].map(
    (m) => m[0],
  );
  t.check(
    bundles.length > 0,
    `the Manager's page names its bundles (${bundles.join(", ")})`,
  );
  for (const address of [
    "/manager.html",
    "/manager/manager.html",
    ...bundles,
  ]) {
    const reply = await fetch(`${t.base}${address}`);
    t.check(
      reply.status === 404,
      `serve answers 404 for ${address} (${reply.status})`,
    );
  }
  const start = await (await fetch(`${t.base}/`)).text();
  t.check(
    !start.includes("/assets/manager-"),
    "serve's start page is the web client's own",
  );
}
