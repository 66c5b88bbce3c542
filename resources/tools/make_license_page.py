#!/usr/bin/python3
"""Writes resources/html/License.html from the notices that Debian's packages ship for the libraries the program
links, and from the notices of the data files it embeds (resources/data/LICENSES.md) (run from this folder:
./make_license_page.py > ../html/License.html)."""
import html
import subprocess

def version(package):
    return subprocess.run(['dpkg-query', '-W', '-f=${Version}', package],
                          capture_output=True, text=True).stdout.split(':')[-1].split('+')[0].split('-')[0]

def read(path):
    with open(path, encoding='utf-8') as f:
        return f.read()

def copyright_without_packaging(path):
    """The package's copyright file without the stanzas about Debian's own packaging files."""
    stanzas = read(path).split('\n\n')
    return '\n\n'.join(s for s in stanzas if not s.startswith('Files: debian/'))

entries = [
    ('Qt', version('libqt5core5a'), 'libqt5core5a',
     'Copyright (C) The Qt Company Ltd. and other contributors.\n'
     'Qt is used under the GNU Lesser General Public License version 3; its full text follows.\n\n'
     + read('/usr/share/common-licenses/LGPL-3')),
    ('Qt translations (Chinese)', version('qttranslations5-l10n'), 'qttranslations5-l10n',
     copyright_without_packaging('/usr/share/doc/qttranslations5-l10n/copyright')),
    ('QuaZip', version('libquazip1-qt5-1'), 'libquazip1-qt5-1',
     copyright_without_packaging('/usr/share/doc/libquazip1-qt5-1/copyright')),
    ('zlib', version('zlib1g'), 'zlib1g',
     copyright_without_packaging('/usr/share/doc/zlib1g/copyright')),
    # The pinyin tables are generated from the Unicode Han database (resources/tools/make_pinyin_tables.py).
    ('Unicode data files (Unicode Han database)', version('unicode-data'), 'unicode-data',
     copyright_without_packaging('/usr/share/doc/unicode-data/copyright')),
]

print('<!DOCTYPE html>\n<html>\n<head><meta charset="utf-8"><title>使用开源库声明</title></head>\n<body>')
print('<p style="font-weight:700;">本程序使用了以下开源库，感谢它们的作者。</p>')
for name, ver, package, text in entries:
    link = 'file:///usr/share/doc/%s/copyright' % package
    print('<p>%s</p>' % ('*' * 60))
    print('<p><span style="color:#0000ff; font-weight:700;">%s %s</span><br/>' % (html.escape(name), ver))
    print('Debian 软件包 %s：<a href="%s">%s</a></p>' % (package, link, link))
    print('<pre>%s</pre>' % html.escape(text.strip()))
# The data files embedded as resources carry their sources' notices in LICENSES.md beside them.
print('<p>%s</p>' % ('*' * 60))
print('<p><span style="color:#0000ff; font-weight:700;">%s</span><br/>' % html.escape('内置数据文件（行政区划、银行卡号）'))
print('resources/data/LICENSES.md</p>')
print('<pre>%s</pre>' % html.escape(read('../data/LICENSES.md').strip()))
print('<p>%s</p>' % ('*' * 60))
print('</body>\n</html>')
