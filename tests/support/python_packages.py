# Every Python module the tests and benchmarks import must come from a Debian package that tabulon.sh installs:
# a fresh machine has nothing else. A benchmark's peer that no test needs may instead be installed by the run.sh of
# its benchmark folder (a user needs no benchmark peer), when only that folder imports it. Prints one line per
# problem and exits non-zero when there is any.
# argv[1]: the source folder.
import os
import re
import sys

# Module -> the Debian packages it needs at test time. openpyxl reads and writes pictures only with Pillow, which
# Debian lists as a mere recommendation (the script installs without recommendations).
PACKAGES = {
    "openpyxl": ["python3-openpyxl", "python3-pil"],
    "PIL": ["python3-pil"],
    "xlrd": ["python3-xlrd"],
    "xlwt": ["python3-xlwt"],
    "docx": ["python3-docx"],
    "msoffcrypto": ["python3-msoffcrypto-tool"],
    "cryptography": ["python3-cryptography"],
    "olefile": ["python3-olefile"],
    "lxml": ["python3-lxml"],
}

root = sys.argv[1]
script = open(os.path.join(root, "tabulon.sh"), encoding="utf-8").read()
listed = set(re.search(r"^packages=\((.*?)^\)", script, re.S | re.M).group(1).split())

# Python inside C++ sources sits in string literals: at a line start, after a quote or after a "\n".
statement = re.compile(r'(?:^|"|\\n)[ \t]*(?:import[ \t]+([\w.]+(?:[ \t]*,[ \t]*[\w.]+)*)|from[ \t]+([\w.]+)[ \t]+import\b)',
                       re.M)
local = set()
found = {}
for top in ("tests", "bench"):
    for folder, _, files in os.walk(os.path.join(root, top)):
        for name in files:
            if name.endswith(".py"):
                local.add(name[:-3])
            if not name.endswith((".py", ".cpp", ".h", ".sh")):
                continue
            path = os.path.join(folder, name)
            lines = [l for l in open(path, encoding="utf-8", errors="replace").read().splitlines()
                     if not l.lstrip().startswith("//")]
            for match in statement.finditer("\n".join(lines)):
                modules = match.group(1).split(",") if match.group(1) else [match.group(2)]
                for module in modules:
                    top_name = module.strip().split(".")[0].split()[0]
                    found.setdefault(top_name, []).append(os.path.relpath(path, root))

def installed_by_bench_folder(paths, packages):
    """True when every importer lies in one bench/ folder whose run.sh installs all the packages."""
    folders = {os.path.dirname(p) for p in paths}
    if len(folders) != 1:
        return False
    folder = folders.pop()
    if os.path.dirname(folder) != "bench":
        return False
    run = os.path.join(root, folder, "run.sh")
    if not os.path.exists(run):
        return False
    text = open(run, encoding="utf-8").read()
    return all(re.search(r"apt-get[^\n]*\binstall\b[^\n]*\b%s\b" % re.escape(p), text) for p in packages)

problems = []
for module, paths in sorted(found.items()):
    where = paths[0]
    if module in sys.stdlib_module_names or module in local:
        continue
    if module not in PACKAGES:
        # A benchmark's own peer needs no entry here: its folder's run.sh installs Debian's python3-<module>.
        if installed_by_bench_folder(paths, ["python3-" + module.lower()]):
            continue
        problems.append("%s (imported in %s): no Debian package known for it" % (module, where))
        continue
    if installed_by_bench_folder(paths, PACKAGES[module]):
        continue
    for package in PACKAGES[module]:
        if package not in listed:
            problems.append("%s (imported in %s) needs %s, which tabulon.sh does not install"
                            % (module, where, package))
print("\n".join(problems))
sys.exit(1 if problems else 0)
