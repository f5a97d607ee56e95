#!/usr/bin/env node
// Serves a built page folder: node serve.js DIR [--host ADDR] [--port N]. Prints "serving http://ADDR:PORT/".
// A file with a .gz twin goes out pre-compressed to browsers that accept gzip; nothing outside DIR is served.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');


const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json', '.png': 'image/png',
  '.json': 'application/json', '.css': 'text/css',
};

function send(res, code, text) {
  res.writeHead(code, { 'Content-Type': 'text/plain; charset=utf-8' });
  res.end(text);
}

// Starts serving root; resolves to the server once it listens (port 0: any free port).
function serve(rootDir, host = '127.0.0.1', port = 0) {
  const root = path.resolve(rootDir);
  const server = http.createServer((req, res) => {
  if (req.method !== 'GET' && req.method !== 'HEAD') return send(res, 405, 'method not allowed\n');
  let rel;
  try {
    rel = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  } catch (e) {
    return send(res, 400, 'bad address\n');
  }
  if (rel.endsWith('/')) rel += 'index.html';
  const file = path.join(root, path.normalize(rel));
  if (file !== root && !file.startsWith(root + path.sep)) return send(res, 403, 'outside the served folder\n');
  fs.stat(file, (err, st) => {
    if (err || !st.isFile()) return send(res, 404, 'not found\n');
    const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache',
      'Vary': 'Accept-Encoding' };
    let body = file;
    let size = st.size;
    const gz = file + '.gz';
    if (/\bgzip\b/.test(req.headers['accept-encoding'] || '') && fs.existsSync(gz)) {
      body = gz;
      size = fs.statSync(gz).size;
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = size;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') return res.end();
    fs.createReadStream(body).pipe(res);
  });
});

  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

function address(server) {
  const a = server.address();
  return `http://${a.family === 'IPv6' ? `[${a.address}]` : a.address}:${a.port}/`;
}

if (require.main === module) {
  const argv = process.argv.slice(2);
  const opt = (name, fallback) => { const i = argv.indexOf(name); return i >= 0 && argv[i + 1] ? argv[i + 1] : fallback; };
  serve(argv[0] || '.', opt('--host', '127.0.0.1'), Number(opt('--port', '8080')))
    .then((server) => console.log(`serving ${address(server)}`))
    .catch((e) => { console.error(`cannot serve: ${e.message}`); process.exit(1); });
}
module.exports = { serve, address };
