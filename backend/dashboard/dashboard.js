// The dashboard's pages: one JSON answer each, drawn as a chart and the table under it. Every value from the
// store goes into the page as text (textContent), never as markup.
'use strict';

const PAGES = ['overview', 'funnel', 'difficulty', 'adverts', 'promo', 'configs'];
const whole = new Intl.NumberFormat(undefined, { maximumFractionDigits: 0 });
const decimal = new Intl.NumberFormat(undefined, { maximumFractionDigits: 2 });
const percent = new Intl.NumberFormat(undefined, { style: 'percent', maximumFractionDigits: 1 });
const COLOURS = ['#3b7dd8', '#e0803a', '#4aa564', '#c44f6a', '#8a63c7'];

function count(n) { return n === null || n === undefined ? '–' : whole.format(n); }
function real(n) { return n === null || n === undefined ? '–' : decimal.format(n); }
function share(n) { return n === null || n === undefined ? '–' : percent.format(n); }
function when(ms) { return ms ? new Date(ms).toLocaleString() : '–'; }
function text(v) { return v === null || v === undefined || v === '' ? '–' : String(v); }

function currentPage() {
  const name = location.pathname.replace(/\/+$/, '').split('/').pop();
  return PAGES.includes(name) ? name : 'overview';
}

// A table from column headings and rows of cells; a cell is [text, isText].
function fillTable(table, headings, rows) {
  const head = table.tHead, body = table.tBodies[0];
  head.replaceChildren();
  body.replaceChildren();
  const tr = document.createElement('tr');
  for (const [label, isText] of headings) {
    const th = document.createElement('th');
    th.textContent = label;
    if (isText) th.className = 'text';
    tr.appendChild(th);
  }
  head.appendChild(tr);
  for (const row of rows) {
    const r = document.createElement('tr');
    row.forEach((cell, i) => {
      const td = document.createElement('td');
      td.textContent = cell;
      if (headings[i][1]) td.className = 'text';
      r.appendChild(td);
    });
    body.appendChild(r);
  }
  if (rows.length === 0) {
    const r = document.createElement('tr');
    const td = document.createElement('td');
    td.colSpan = headings.length;
    td.className = 'muted';
    td.textContent = 'Nothing in this range.';
    r.appendChild(td);
    body.appendChild(r);
  }
}

let chart = null;
function drawChart(type, labels, datasets, options) {
  if (chart) chart.destroy();
  const canvas = document.getElementById('chart');
  if (typeof Chart === 'undefined') {
    canvas.replaceWith(Object.assign(document.createElement('p'), { textContent: 'The chart library is missing.' }));
    return;
  }
  datasets.forEach((d, i) => {
    d.backgroundColor = d.backgroundColor || COLOURS[i % COLOURS.length];
    d.borderColor = d.borderColor || COLOURS[i % COLOURS.length];
  });
  chart = new Chart(canvas, {
    type, data: { labels, datasets },
    options: Object.assign({ responsive: true, maintainAspectRatio: false, animation: false }, options || {}),
  });
}

const RENDER = {
  overview(d) {
    const t = d.totals;
    document.getElementById('summary').textContent =
      `${count(t.devices)} devices, ${count(t.sessions)} sessions, ${count(t.events)} events`;
    // The chart shows every hour of the range, quiet ones as zero; the table lists the hours with events.
    const byHour = new Map(d.hours.map(h => [h.hourMs, h]));
    const hours = [];
    for (let ms = Math.floor(d.fromMs / 3600000) * 3600000; ms < d.toMs; ms += 3600000)
      hours.push(byHour.get(ms) || { hourMs: ms, events: 0, devices: 0, sessions: 0 });
    drawChart('line', hours.map(h => new Date(h.hourMs).toLocaleString([], { month: 'short', day: 'numeric', hour: '2-digit' })), [
      { label: 'events per hour', data: hours.map(h => h.events), yAxisID: 'y', pointRadius: 0 },
      { label: 'devices', data: hours.map(h => h.devices), yAxisID: 'y1', pointRadius: 0 },
      { label: 'sessions', data: hours.map(h => h.sessions), yAxisID: 'y1', pointRadius: 0, borderDash: [4, 3] },
    ], { scales: { y: { position: 'left' }, y1: { position: 'right', grid: { drawOnChartArea: false } } } });
    fillTable(document.getElementById('table'),
      [['hour', true], ['events'], ['devices'], ['sessions']],
      d.hours.map(h => [when(h.hourMs), count(h.events), count(h.devices), count(h.sessions)]));
  },
  funnel(d) {
    const labels = d.levels.map(l => `${text(l.index)}. ${text(l.level)}`);
    drawChart('bar', labels, [
      { label: 'players', data: d.levels.map(l => l.players) },
      { label: 'winners', data: d.levels.map(l => l.winners) },
      { label: 'stopped here', data: d.levels.map(l => l.stoppedHere) },
    ]);
    fillTable(document.getElementById('table'),
      [['#'], ['level', true], ['attempts'], ['players'], ['completions'], ['completion rate'],
       ['median attempts to first win'], ['stopped here']],
      d.levels.map(l => [text(l.index), text(l.level), count(l.attempts), count(l.players), count(l.completions),
        share(l.completionRate), real(l.medianAttemptsToWin), count(l.stoppedHere)]));
  },
  difficulty(d) {
    document.getElementById('summary').textContent = d.rating === 'solver'
      ? 'Wins per attempt by players beside the share of winning plays the level solver found.'
      : 'no rating: the level solver has not written assets/Data/level_difficulty.json.';
    drawChart('bar', d.levels.map(l => text(l.level)), [
      { label: 'players: wins per attempt', data: d.levels.map(l => l.playerWinShare) },
      { label: 'solver: win share', data: d.levels.map(l => l.solverWinShare) },
    ], { scales: { y: { min: 0, max: 1 } } });
    fillTable(document.getElementById('table'),
      [['#'], ['level', true], ['attempts'], ['completions'], ['players: wins per attempt'],
       ['solver: win share'], ['fewest actions'], ['rating', true]],
      d.levels.map(l => [text(l.index), text(l.level), count(l.attempts), count(l.completions),
        share(l.playerWinShare), share(l.solverWinShare), count(l.fewestActions), text(l.rating)]));
  },
  adverts(d) {
    document.getElementById('summary').textContent = `${count(d.sessions)} sessions`;
    drawChart('bar', d.events.map(e => e.label), [
      { label: 'per session', data: d.events.map(e => e.perSession) },
    ], { indexAxis: 'y' });
    fillTable(document.getElementById('table'),
      [['what', true], ['event', true], ['count'], ['sessions with it'], ['per session']],
      d.events.map(e => [e.label, e.event, count(e.count), count(e.sessions), real(e.perSession)]));
  },
  promo(d) {
    drawChart('bar', d.campaigns.map(c => text(c.name || c.campaignId)), [
      { label: 'impressions', data: d.campaigns.map(c => c.impressions) },
      { label: 'clicks', data: d.campaigns.map(c => c.clicks) },
    ]);
    fillTable(document.getElementById('table'),
      [['campaign', true], ['name', true], ['impressions'], ['clicks'], ['click-through']],
      d.campaigns.map(c => [text(c.campaignId), text(c.name), count(c.impressions), count(c.clicks),
        share(c.clickThrough)]));
  },
  configs(d) {
    document.getElementById('summary').textContent =
      `${count(d.publications.length)} publications; push registrations: ` +
      d.pushByPlatform.map(p => `${text(p.platform)} ${count(p.registrations)}`).join(', ');
    drawChart('bar', d.devicesByConfig.map(c => text(c.cfgId)), [
      { label: 'devices', data: d.devicesByConfig.map(c => c.devices) },
    ]);
    fillTable(document.getElementById('table'),
      [['cfgId', true], ['bundle', true], ['builds', true], ['published', true]],
      d.publications.map(p => [text(p.cfgId), p.bundleId === null ? 'every app' : p.bundleId,
        `${p.minBuild === null ? 'any' : p.minBuild} – ${p.maxBuild === null ? 'any' : p.maxBuild}`,
        when(p.publishedMs)]));
    const extra = document.getElementById('extra');
    extra.replaceChildren();
    const h = document.createElement('h3');
    h.textContent = 'Push registrations';
    const table = document.createElement('table');
    table.id = 'push';
    table.append(document.createElement('thead'), document.createElement('tbody'));
    fillTable(table, [['platform', true], ['registrations'], ['newest', true]],
      d.pushByPlatform.map(p => [text(p.platform), count(p.registrations), when(p.newestMs)]));
    extra.append(h, table);
  },
};

async function load() {
  const page = currentPage();
  const days = document.getElementById('days').value;
  const error = document.getElementById('error');
  error.hidden = true;
  try {
    const res = await fetch(`/dashboard/api/${page}?days=${encodeURIComponent(days)}`,
      { credentials: 'same-origin' });
    if (res.status === 401) { location.reload(); return; }
    const data = await res.json();
    if (!res.ok) throw new Error(data.message || res.statusText);
    RENDER[page](data);
  } catch (e) {
    error.textContent = `Could not load this page: ${e.message}`;
    error.hidden = false;
  }
  document.body.dataset.loaded = page;
}

document.addEventListener('DOMContentLoaded', () => {
  const page = currentPage();
  for (const a of document.querySelectorAll('nav a')) {
    if (a.dataset.page === page) a.className = 'current';
  }
  document.getElementById('title').textContent =
    document.querySelector(`nav a[data-page="${page}"]`).textContent;
  const days = document.getElementById('days');
  const remembered = new URLSearchParams(location.search).get('days');
  if (remembered && [...days.options].some(o => o.value === remembered)) days.value = remembered;
  days.addEventListener('change', load);
  load();
  // Refreshes itself while open.
  setInterval(load, 60000);
});
