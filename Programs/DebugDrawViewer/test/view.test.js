// The viewer's loopback server: what it serves, and what it refuses.
'use strict';

const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { test, before, after } = require('node:test');

const View = path.join(__dirname, '..', 'view');
let folder;
let server;
let port;

// A raw request: the path is sent as written, without the client normalising it.
function request(method, rawPath) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, method, path: rawPath }, (res) => {
      let body = '';
      res.setEncoding('utf8');
      res.on('data', (chunk) => { body += chunk; });
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body }));
    });
    req.on('error', reject);
    req.end();
  });
}

function runView(args) {
  return new Promise((resolve) => {
    const child = spawn(process.execPath, [View, ...args]);
    let err = '';
    child.stderr.on('data', (chunk) => { err += chunk; });
    child.on('exit', (code) => resolve({ code, err }));
  });
}

before(async () => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrune-view-'));
  folder = path.join(root, 'snapshots');
  fs.mkdirSync(folder);
  fs.writeFileSync(path.join(folder, 'b.json'), '{"format":"kestrune-debug-draw"}');
  fs.writeFileSync(path.join(folder, 'a.json'), '{}');
  fs.writeFileSync(path.join(folder, 'notes.txt'), 'not a snapshot');
  fs.writeFileSync(path.join(root, 'secret.json'), '{"secret":true}');
  fs.symlinkSync(path.join(root, 'secret.json'), path.join(folder, 'link.json'));
  server = spawn(process.execPath, [View, folder]);
  port = await new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const match = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(out);
      if (match) {
        resolve(Number(match[1]));
      }
    });
    server.on('exit', (code) => reject(new Error(`the server stopped (${code})`)));
  });
});

after(() => {
  server.kill('SIGTERM');
  fs.rmSync(path.dirname(folder), { recursive: true, force: true });
});

test('serves the page, the script library and the snapshots', async () => {
  const page = await request('GET', '/');
  assert.equal(page.status, 200);
  assert.match(page.headers['content-type'], /^text\/html/);
  assert.match(page.body, /<p id="status"/);
  // Scripts only from this server, and the inline import map by its hash.
  assert.match(page.headers['content-security-policy'], /script-src 'self' 'sha256-[A-Za-z0-9+/=]+'/);

  const three = await request('GET', '/three/build/three.module.js');
  assert.equal(three.status, 200);
  assert.match(three.headers['content-type'], /^text\/javascript/);
  assert.equal((await request('GET', '/page/viewer.js')).status, 200);

  const listing = await request('GET', '/data/');
  assert.equal(listing.status, 200);
  // Only the snapshot files, sorted: neither other files nor the link out of the folder.
  assert.deepEqual(JSON.parse(listing.body).snapshots, ['a.json', 'b.json']);
  const snapshot = await request('GET', '/data/b.json');
  assert.equal(snapshot.status, 200);
  assert.equal(snapshot.body, '{"format":"kestrune-debug-draw"}');
  assert.equal((await request('GET', '/data/notes.txt?x=1')).status, 200);
});

test('refuses paths that leave their folder, other methods and unknown places', async () => {
  const refused = [
    '/data/../view',
    '/data/../../secret.json',
    '/data/%2e%2e/secret.json',
    '/data/..%2fsecret.json',
    '/data/..%2Fsecret.json',
    '/data/%2E%2E%2Fsecret.json',
    '/data/..%5csecret.json',
    '/data/a.json%00',
    '/page/../view',
    '/page/%2e%2e/view',
    '/three/../../view',
    '/three/%2e%2e/%2e%2e/view',
    '/data/link.json',
    '/data/./a.json',
    '/view',
    '/package.json',
    '/data/missing.json',
    '/data/%E0%A4%A',
    'data/a.json',
  ];
  for (const rawPath of refused) {
    const answer = await request('GET', rawPath);
    assert.ok(answer.status === 400 || answer.status === 404, `${rawPath} answered ${answer.status}`);
    assert.doesNotMatch(answer.body, /secret|use strict/, rawPath);
  }
  for (const method of ['POST', 'PUT', 'DELETE', 'HEAD', 'OPTIONS']) {
    const answer = await request(method, '/data/a.json');
    assert.equal(answer.status, 405, method);
    assert.equal(answer.headers.allow, 'GET');
  }
});

test('a missing folder or a bad option is a usage error', async () => {
  for (const args of [[], ['/no/such/folder'], [path.join(folder, 'a.json')], [folder, '--port', 'x'], [folder, '--bogus'], [folder, folder]]) {
    const run = await runView(args);
    assert.equal(run.code, 2, args.join(' '));
    assert.match(run.err, /^view: .*\nusage: view DIR/, args.join(' '));
  }
});
