// A second Ed25519 implementation for the release tests: reads a JSON list of cases
// {key, message, signature} (each Base64) from the file named first and prints "valid" or
// "invalid" for each, one per line, as Node's crypto.verify judges it.
import { readFileSync } from 'node:fs';
import { createPublicKey, verify } from 'node:crypto';

const cases = JSON.parse(readFileSync(process.argv[2], 'utf8'));
for (const item of cases) {
  let valid = false;
  try {
    const x = Buffer.from(item.key, 'base64').toString('base64url');
    const key = createPublicKey({ key: { kty: 'OKP', crv: 'Ed25519', x }, format: 'jwk' });
    valid = verify(null, Buffer.from(item.message, 'base64'), key,
                   Buffer.from(item.signature, 'base64'));
  } catch {
    valid = false;  // a key Node cannot import verifies nothing
  }
  console.log(valid ? 'valid' : 'invalid');
}
