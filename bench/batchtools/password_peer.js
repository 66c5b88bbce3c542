// password_peer.js FILE...: the open password "pw1234" set on every workbook, in place, with officecrypto-tool.
const fs = require('fs');
const officeCrypto = require('officecrypto-tool');
for (const path of process.argv.slice(2))
    fs.writeFileSync(path, officeCrypto.encrypt(fs.readFileSync(path), {password: 'pw1234'}));
