// Prepares ajv-cli for the CycloneDX 1.6 schema that @cyclonedx/cyclonedx-library ships: that
// schema refers to its neighbours by their file names, while they name themselves by their
// published addresses, so each is added again under the name it is referred to by; and the
// three formats the schema uses are checked here (ajv-cli brings none).
"use strict";
const path = require("path");

const schemaDir = path.join(__dirname, "node_modules/@cyclonedx/cyclonedx-library/res/schema");
const base = "http://cyclonedx.org/schema/";

// RFC 3339 date and time, as CycloneDX requires for timestamps.
const dateTime = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})$/;

module.exports = function (ajv) {
  for (const name of ["spdx", "jsf-0.82", "cryptography-defs"]) {
    const schema = require(path.join(schemaDir, `${name}.SNAPSHOT.schema.json`));
    ajv.addSchema({ ...schema, $id: `${base}${name}.SNAPSHOT.schema.json` });
  }
  ajv.addFormat("date-time", dateTime);
  ajv.addFormat("iri-reference", /^\S+$/);
  ajv.addFormat("uri", /^[a-zA-Z][a-zA-Z0-9+.-]*:\S*$/);
  ajv.addFormat("idn-email", /^[^\s@]+@[^\s@]+$/);
};
