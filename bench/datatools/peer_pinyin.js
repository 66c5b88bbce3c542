// The pinyin-pro side of bench/datatools (see README.md):
//   node peer_pinyin.js names INPUT OUTPUT      every name's full pinyin (toneless, "v" for ü, a space between
//                                               syllables) and initials, tab-separated, one line per name; prints
//                                               the seconds of the job (names read before the clock)
//   node peer_pinyin.js readings INPUT OUTPUT   every character's readings (its polyphonic list), one a line
const fs = require('fs');
const { pinyin, polyphonic } = require('pinyin-pro');

const [job, input, output] = process.argv.slice(2);
const lines = fs.readFileSync(input, 'utf8').split('\n');
if (lines.length && lines[lines.length - 1] === '') lines.pop();
if (job === 'readings') {
    const out = lines.map(ch => ch + '\t' + polyphonic(ch, { toneType: 'none', type: 'array', v: true })[0].join(' '));
    fs.writeFileSync(output, out.join('\n') + '\n');
} else if (job === 'names') {
    const start = process.hrtime.bigint();
    const full = { toneType: 'none', v: true };
    const first = { pattern: 'first', toneType: 'none', separator: '', v: true };
    const out = new Array(lines.length);
    for (let i = 0; i < lines.length; ++i)
        out[i] = pinyin(lines[i], full) + '\t' + pinyin(lines[i], first);
    const seconds = Number(process.hrtime.bigint() - start) / 1e9;
    fs.writeFileSync(output, out.join('\n') + '\n');
    console.log(seconds.toFixed(3));
} else {
    console.error('unknown job');
    process.exit(2);
}
