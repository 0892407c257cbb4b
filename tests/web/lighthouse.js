// The built site audited by Lighthouse (the field's audit tool for web pages; npm's lighthouse,
// pinned by package-lock.json), served on 127.0.0.1 and loaded in Debian's headless chromium
// through Lighthouse's own launcher: desktop form factor (its desktop preset's 1350 x 940 screen at
// 1 device pixel a CSS pixel and desktop user agent), no throttling (throttlingMethod 'provided':
// the page loads as this machine and its loopback give it, nothing simulated or slowed). It must
// score 100 in accessibility, best practices and SEO, and at least 95 in performance; otherwise
// the failing audits are printed and the reports (JSON and HTML) kept under
// build/web-tests/lighthouse/.
// Usage: node lighthouse.js SITE_FOLDER
'use strict';
const fs = require('fs');
const path = require('path');
const { pathToFileURL } = require('url');
const { Packages, serve } = require('./harness');

const [site] = process.argv.slice(2);
const Least = { performance: 95, accessibility: 100, 'best-practices': 100, seo: 100 };
const Reports = path.join(Packages, 'lighthouse');

// An ES module of the npm packages npm-ci installs.
const load = (file) => import(pathToFileURL(path.join(Packages, 'node_modules', file)).href);

(async () => {
  const { default: lighthouse } = await load('lighthouse/core/index.js');
  const { default: desktop } = await load('lighthouse/core/config/desktop-config.js');
  const chromeLauncher = await load('chrome-launcher/dist/index.js');
  const config = {
    ...desktop,
    settings: {
      ...desktop.settings,
      onlyCategories: Object.keys(Least),
      throttlingMethod: 'provided',
      throttling: { rttMs: 0, throughputKbps: 0, requestLatencyMs: 0, downloadThroughputKbps: 0, uploadThroughputKbps: 0,
        cpuSlowdownMultiplier: 1 },
    },
  };
  // Chromium's sandbox refuses to run as root; it stays on for everyone else.
  const chromeFlags = ['--headless=new', '--disable-gpu', ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])];
  const server = await serve(site);
  const chrome = await chromeLauncher.launch({ chromePath: process.env.CHROMIUM || '/usr/bin/chromium', chromeFlags });
  let result;
  try {
    result = await lighthouse(server.url, { port: chrome.port, output: ['json', 'html'], logLevel: 'error' }, config);
  } finally {
    await chrome.kill();
    await server.close();
  }
  const { categories, audits } = result.lhr;
  const scores = Object.keys(Least).map((id) => ({ id, score: Math.round(categories[id].score * 100) }));
  const low = scores.filter(({ id, score }) => score < Least[id]);
  const Metrics = ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time', 'cumulative-layout-shift', 'speed-index'];
  const line = scores.map(({ id, score }) => `${categories[id].title} ${score}`).join(', ') +
    ` (${Metrics.map((id) => `${audits[id].title} ${audits[id].displayValue}`).join(', ')})`;
  if (low.length === 0) {
    console.log(`web_lighthouse: ${line}; desktop, no throttling`);
    return;
  }
  fs.mkdirSync(Reports, { recursive: true });
  fs.writeFileSync(path.join(Reports, 'report.json'), result.report[0]);
  fs.writeFileSync(path.join(Reports, 'report.html'), result.report[1]);
  console.error(`web_lighthouse: ${line}; needed ${Object.entries(Least).map(([id, n]) => `${categories[id].title} ${n}`).join(', ')}`);
  for (const { id } of low) {
    for (const ref of categories[id].auditRefs) {
      const audit = audits[ref.id];
      if (ref.weight > 0 && audit.score !== null && audit.score < 1) {
        console.error(`web_lighthouse:   ${categories[id].title}: ${audit.id} (${audit.title}) scored ${audit.score}` +
          `${audit.displayValue ? `: ${audit.displayValue}` : ''}`);
      }
    }
  }
  console.error(`web_lighthouse: the reports are in ${Reports}/report.json and report.html`);
  process.exit(1);
})().catch((error) => {
  console.error(`web_lighthouse: ${error.stack || error}`);
  process.exit(1);
});
