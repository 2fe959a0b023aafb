#!/usr/bin/env python3
"""Writes the build record (buildinfo.json) and the third-party notices of a build.

The record names the compiler and its flags, each library the program links with its Debian
package and version (found with dpkg-query from the library files themselves), DuckDB with its
npm package and version, and the web client's run-time npm packages from its lock file. The
notices gather the Debian packages' copyright files and the npm packages' licence files.
Everything is sorted and carries no time or machine detail beyond the inputs, so that the same
tree gives the same files.

Usage: buildinfo.py --libraries FILE --compiler-path CXX --compiler TEXT --flags TEXT
                    --duckdb NAME@VERSION --duckdb-integrity TEXT [--duckdb-licence-file FILE]
                    --lock web/package-lock.json --node-modules web/node_modules
                    --product NAME --version TEXT --platform NAME
                    --out buildinfo.json --notices THIRD-PARTY-NOTICES.txt
"""

import argparse
import json
import os
import pathlib
import subprocess
import sys

# The compiler's own run time, linked into every program it makes.
RUNTIME_FILES = ["libstdc++.so.6", "libgcc_s.so.1", "libc.so.6", "libm.so.6"]


def dpkg_owners(paths):
    """Maps each library file to the Debian package that installed it (without its arch)."""
    owners = {}
    candidates = {}
    for path in paths:
        real = os.path.realpath(path)
        # Debian 12 merges /lib into /usr/lib; dpkg knows a file by the path its package used.
        forms = [real]
        if real.startswith("/usr/"):
            forms.append(real[len("/usr"):])
        for form in forms:
            candidates[form] = path
    if not candidates:
        return owners
    run = subprocess.run(["dpkg-query", "-S", *sorted(candidates)], capture_output=True, text=True,
                         check=False)
    for line in run.stdout.splitlines():
        packages, _, file = line.partition(": ")
        if file in candidates and "diversion" not in packages:
            owners[candidates[file]] = packages.split(",")[0].strip().split(":")[0]
    return owners


def dpkg_versions(packages):
    if not packages:
        return {}
    run = subprocess.run(["dpkg-query", "-W", "-f=${Package}\t${Version}\n", *sorted(packages)],
                         capture_output=True, text=True, check=False)
    versions = {}
    for line in run.stdout.splitlines():
        name, _, version = line.partition("\t")
        if version:
            versions[name] = version
    return versions


def compiler_files(compiler):
    files = []
    for name in RUNTIME_FILES:
        run = subprocess.run([compiler, f"-print-file-name={name}"], capture_output=True, text=True,
                             check=False)
        path = run.stdout.strip()
        if os.path.isabs(path) and os.path.exists(path):
            files.append(path)
    return files


def lock_packages(lock_file):
    """The run-time packages of an npm lock file (version 2 or 3): name, version, integrity, licence."""
    lock = json.loads(pathlib.Path(lock_file).read_text(encoding="utf-8"))
    out = []
    for key, entry in lock.get("packages", {}).items():
        if not key.startswith("node_modules/") or entry.get("dev") or entry.get("devOptional"):
            continue
        name = key.rsplit("node_modules/", 1)[1]
        out.append({"name": name, "version": entry.get("version", ""),
                    "integrity": entry.get("integrity", ""), "licence": entry.get("license", "")})
    return sorted(out, key=lambda p: (p["name"], p["version"]))


def licence_file(folder):
    if not folder.is_dir():
        return None
    for child in sorted(folder.iterdir()):
        if child.name.upper().startswith(("LICENSE", "LICENCE", "COPYING")) and child.is_file():
            return child
    return None


def read_text(path):
    return path.read_text(encoding="utf-8", errors="replace").rstrip() + "\n"


def notices(args, debs, npms):
    lines = [f"THIRD-PARTY NOTICES: {args.product} {args.version} ({args.platform})", "",
             f"{args.product} is built with the components below. Each is listed with its version,",
             "followed by its licence and copyright lines as its maker ships them.", ""]
    for module in debs + npms:
        licence = module.get("licence") or "see below"
        lines.append(f"  {module['path']} {module['version']} ({licence})")
    texts = []
    for module in debs:
        package = module["path"].split("/", 1)[1]
        copyright_file = pathlib.Path("/usr/share/doc") / package / "copyright"
        body = read_text(copyright_file) if copyright_file.is_file() else "(no copyright file installed)\n"
        texts.append((f"{module['path']} {module['version']} (Debian package {package})", body))
    for module in npms:
        found = module.get("licence_file")
        body = read_text(found) if found else f"Licence: {module.get('licence') or 'not stated'}\n"
        texts.append((f"{module['path']} {module['version']} (npm package)", body))
    out = "\n".join(lines) + "\n"
    for title, body in texts:
        out += "\n" + "=" * 78 + "\n" + title + "\n" + "=" * 78 + "\n\n" + body
    return out


def write_if_changed(path, text):
    path = pathlib.Path(path)
    if path.exists() and path.read_text(encoding="utf-8") == text:
        return
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text, encoding="utf-8")


def main():
    p = argparse.ArgumentParser()
    for name in ["libraries", "compiler-path", "compiler", "flags", "duckdb", "duckdb-integrity",
                 "lock", "node-modules", "product", "version", "platform", "out", "notices"]:
        p.add_argument("--" + name, required=True)
    p.add_argument("--duckdb-licence-file", default="")
    args = p.parse_args()

    libraries = [line.strip() for line in pathlib.Path(args.libraries).read_text().splitlines()
                 if line.strip()]
    libraries += compiler_files(args.compiler_path)
    owners = dpkg_owners(libraries)
    versions = dpkg_versions(set(owners.values()))
    missing = sorted(lib for lib in libraries if lib not in owners)
    if missing:
        print("buildinfo: no Debian package owns " + ", ".join(missing), file=sys.stderr)
    debs = [{"ecosystem": "deb", "path": "debian/" + name, "version": versions[name]}
            for name in sorted(set(owners.values())) if name in versions]

    duck_name, _, duck_version = args.duckdb.rpartition("@")
    duck_licence = pathlib.Path(args.duckdb_licence_file) if args.duckdb_licence_file else None
    npms = [{"ecosystem": "npm", "path": duck_name, "version": duck_version,
             "checksum": args.duckdb_integrity, "licence": "MIT",
             "licence_file": duck_licence if duck_licence and duck_licence.is_file() else None}]
    for package in lock_packages(args.lock):
        npms.append({"ecosystem": "npm", "path": package["name"], "version": package["version"],
                     "checksum": package["integrity"], "licence": package["licence"],
                     "licence_file": licence_file(pathlib.Path(args.node_modules) / package["name"])})

    record = {
        "format": 1,
        "compiler": args.compiler,
        "flags": " ".join(args.flags.split()),
        "modules": [{k: v for k, v in m.items() if k != "licence_file" and v} for m in debs + npms],
    }
    write_if_changed(args.out, json.dumps(record, indent=2, ensure_ascii=False) + "\n")
    write_if_changed(args.notices, notices(args, debs, npms))


if __name__ == "__main__":
    main()
