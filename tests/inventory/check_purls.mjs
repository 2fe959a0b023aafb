// Reads back every package URL of a CycloneDX document with packageurl-js and checks that it
// names the component it stands on: its type, name and version.
//   node check_purls.mjs BOM.json     prints one line per fault; exits 1 when there is any
import { readFileSync } from "node:fs";
import { PackageURL } from "packageurl-js";

const bom = JSON.parse(readFileSync(process.argv[2], "utf8"));
const components = [...(bom.components ?? []), ...(bom.metadata?.tools?.components ?? [])];
const faults = [];
let read = 0;
for (const c of components) {
  if (!c.purl) continue;
  let purl;
  try {
    purl = PackageURL.fromString(c.purl);
  } catch (e) {
    faults.push(`${c.purl}: ${e.message}`);
    continue;
  }
  read++;
  const name = purl.namespace ? `${purl.namespace}/${purl.name}` : purl.name;
  const want = { type: c.purl.slice(4, c.purl.indexOf("/")), name: c.name, version: c.version };
  if (purl.type !== want.type) faults.push(`${c.purl}: type ${purl.type}, not ${want.type}`);
  if (name !== want.name) faults.push(`${c.purl}: names ${name}, not ${want.name}`);
  if (purl.version !== want.version) faults.push(`${c.purl}: version ${purl.version}, not ${want.version}`);
  if (c["bom-ref"] && c["bom-ref"] !== c.purl) faults.push(`${c.purl}: bom-ref ${c["bom-ref"]}`);
}
if (read === 0) faults.push("no package URL was read");
for (const f of faults) console.log(f);
process.exit(faults.length ? 1 : 0);
