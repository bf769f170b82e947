// The dashboard in a real browser: a seeded backend, Debian's chromium headless driven over the DevTools
// protocol on a pipe (no packages), a sign-in through the form, every page loaded and photographed.
// usage: node dashboard-browser.mjs ZOMBIE_BACKEND SCREENSHOT_DIR
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, mkdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [backend, shots] = process.argv.slice(2);
const TOKEN = 'browser-test-admin-7f3a';
const GAME_TOKEN = 'zp-dev-6c1f0a9e';
const HOSTILE = '<img id="hostile" src=x onerror="document.title=1">"quoted\'';
const LEVELS = ['Alpha_1', 'Beta_1', 'Gamma_2', HOSTILE];
const PAGES = ['overview', 'funnel', 'difficulty', 'adverts', 'promo', 'configs'];
const dir = mkdtempSync(join(tmpdir(), 'zp-dashboard-'));
const db = join(dir, 'store.sqlite');
const ratings = join(dir, 'level_difficulty.json');
let server, browser;

function fail(message) {
  console.error(`FAIL: ${message}`);
  process.exitCode = 1;
  throw new Error(message);
}

async function startServer() {
  execFileSync(backend, ['seed', '--db', db, '--devices', '60', '--days', '3', '--seed', '5',
    '--levels', LEVELS.join(',')], { stdio: 'inherit' });
  // The solver's rating of one of the levels, in the solver's own format.
  writeFileSync(ratings, JSON.stringify({ levels: [{ level: 'Beta_1', fewestActions: 2, randomWinShare: 0.25 }] }));
  server = spawn(backend, ['serve', '--db', db, '--port', '0', '--level-difficulty', ratings],
    { env: { ...process.env, ZOMBIE_DASHBOARD_TOKEN: TOKEN, ZOMBIE_BACKEND_TOKEN: GAME_TOKEN } });
  let log = '';
  return new Promise((resolve, reject) => {
    const read = chunk => {
      log += chunk;
      const m = /listening on [^:]+:(\d+)/.exec(log);
      if (m) resolve(Number(m[1]));
    };
    server.stdout.on('data', read);
    server.stderr.on('data', read);
    server.on('exit', code => reject(new Error(`backend ended (${code}): ${log}`)));
  });
}

// The DevTools protocol over --remote-debugging-pipe: JSON messages ended by a NUL byte, in on fd 3, out on fd 4.
function startBrowser() {
  browser = spawn('chromium', ['--headless', '--no-sandbox', '--disable-gpu', '--remote-debugging-pipe',
    `--user-data-dir=${join(dir, 'profile')}`, '--window-size=1200,900', '--hide-scrollbars', 'about:blank'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'] });
  const pending = new Map();
  const waiters = [];
  let nextId = 1, buffer = '';
  browser.stdio[4].on('data', chunk => {
    buffer += chunk.toString();
    let end;
    while ((end = buffer.indexOf('\0')) >= 0) {
      const message = JSON.parse(buffer.slice(0, end));
      buffer = buffer.slice(end + 1);
      if (message.id && pending.has(message.id)) {
        const { resolve, reject } = pending.get(message.id);
        pending.delete(message.id);
        if (message.error) reject(new Error(JSON.stringify(message.error)));
        else resolve(message.result);
      } else if (message.method) {
        for (const w of waiters.splice(0)) w(message);
      }
    }
  });
  const send = (method, params = {}, sessionId) => new Promise((resolve, reject) => {
    const id = nextId++;
    pending.set(id, { resolve, reject });
    browser.stdio[3].write(JSON.stringify({ id, method, params, sessionId }) + '\0');
  });
  return { send };
}

const sleep = ms => new Promise(r => setTimeout(r, ms));

async function main() {
  const port = await startServer();
  const base = `http://127.0.0.1:${port}`;
  // One more level event whose value is markup, the way a damaged or hostile app could send it.
  const res = await fetch(`${base}/tracking/events`, {
    method: 'POST', headers: { 'Nubrisk-Token': GAME_TOKEN, 'Content-Type': 'application/json' },
    body: JSON.stringify({ nbUid: 'hostile', subMessages: [{ eventName: 'level_attempts_9', value: '<script>alert(1)</script>',
      timeInMs: Date.now() - 60000, id: 's', cfgId: 'c', appVersion: '1' }] }),
  });
  if (!res.ok) fail(`tracking/events answered ${res.status}: ${await res.text()}`);

  const { send } = startBrowser();
  const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
  const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
  const page = (method, params) => send(method, params, sessionId);
  const evaluate = async expression => {
    const r = await page('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) fail(`page script failed: ${JSON.stringify(r.exceptionDetails)}`);
    return r.result.value;
  };
  const waitFor = async (expression, what) => {
    for (let i = 0; i < 100; ++i) {
      // Mid-navigation the document may have no body yet: that is "not yet", not a failure.
      if (await evaluate(`(() => { try { return !!(${expression}); } catch (e) { return false; } })()`)) return;
      await sleep(100);
    }
    fail(`timed out waiting for ${what}`);
  };
  await page('Page.enable');
  await page('Runtime.enable');

  // Signed out: the login form and no data.
  await page('Page.navigate', { url: `${base}/dashboard/funnel` });
  await waitFor(`document.querySelector('form input[name=token]') !== null`, 'the login form');
  if (await evaluate(`document.querySelector('#table') !== null`)) fail('the signed-out page shows the table');
  await evaluate(`document.querySelector('input[name=token]').value = ${JSON.stringify(TOKEN)};
                  document.querySelector('form').submit(); true`);
  await waitFor(`location.pathname === '/dashboard' && document.body.dataset.loaded === 'overview'`, 'sign-in');

  mkdirSync(shots, { recursive: true });
  for (const name of PAGES) {
    await page('Page.navigate', { url: `${base}/dashboard/${name}?days=7` });
    await waitFor(`document.body.dataset.loaded === ${JSON.stringify(name)}`, `page ${name}`);
    await sleep(200);
    const state = await evaluate(`({
      error: document.getElementById('error').hidden ? '' : document.getElementById('error').textContent,
      rows: [...document.querySelectorAll('#table tbody tr')].map(r => [...r.cells].map(c => c.textContent)),
      canvas: (() => { const c = document.querySelector('#chart'); return c ? [c.width, c.height] : null; })(),
      hostile: document.getElementById('hostile') !== null || document.title === '1',
      scripts: document.scripts.length,
    })`);
    if (state.error) fail(`${name}: ${state.error}`);
    if (!state.canvas || state.canvas[0] < 100 || state.canvas[1] < 100) fail(`${name}: no chart canvas`);
    if (state.hostile || state.scripts !== 2) fail(`${name}: an event value became markup`);
    if (name === 'funnel') {
      const levels = state.rows.map(r => r[1]);
      const expected = [...LEVELS, '<script>alert(1)</script>'];
      if (JSON.stringify(levels) !== JSON.stringify(expected))
        fail(`funnel rows ${JSON.stringify(levels)}, expected ${JSON.stringify(expected)}`);
      if (state.rows[0][0] !== '1' || state.rows[4][0] !== '9') fail(`funnel indexes ${state.rows.map(r => r[0])}`);
    }
    if (name === 'difficulty' && !state.rows.every(r => (r[7] === 'no rating') === (r[1] !== 'Beta_1')))
      fail(`difficulty ratings ${JSON.stringify(state.rows)}: only Beta_1 is rated`);
    const shot = await page('Page.captureScreenshot', { format: 'png', captureBeyondViewport: true });
    writeFileSync(join(shots, `dashboard_${name}.png`), Buffer.from(shot.data, 'base64'));
    console.log(`${name}: ${state.rows.length} rows, chart ${state.canvas.join('x')}`);
  }
}

try {
  await main();
  console.log('dashboard browser test passed');
} catch (e) {
  if (!process.exitCode) console.error(`FAIL: ${e.stack || e}`);
  process.exitCode = 1;
} finally {
  browser?.kill();
  server?.kill();
  await sleep(300);
  rmSync(dir, { recursive: true, force: true });
}
