// The site's service worker: keeps one build of the game for play without the network.
// At install it fetches every file a visit loads, each checked against the build's own SHA-256
// (so a site changed meanwhile on the server is never taken for this build), into a cache named
// after the build: all of them or none, as an installed worker takes its cache for the whole
// build. It answers a visit from that cache first, and from the network, checked the same way,
// only for a file the cache has lost, which it then keeps again; where the browser refuses to
// store it (its storage full), the visit still gets the file. It never skips waiting: a new build
// is installed beside the running one and takes over once no page of the old build is open, so
// that a page and every file it loads come from one build. The licences the page links come from
// the network.
'use strict';

// The build: a name made from the files' contents and this script's code, and every file a visit
// loads with its SHA-256 (as subresource integrity), paths relative to this script. scripts/web
// writes this line.
const Build = { version: '', files: [] };

const Prefix = 'tangleway ' + self.registration.scope + ' ';
const CacheName = Prefix + Build.version;
const Files = new Map(Build.files.map(([path, integrity]) => [new URL(path, self.registration.scope).href, integrity]));
const Page = new URL('index.html', self.registration.scope).href;

// Fetches one of the build's files from the network, checked against its hash; fails on anything
// but a whole, unchanged 200 response. The browser's HTTP cache may answer, once the server has
// said its copy is current (a 304 where the server allows it, so the visit that installs does not
// download the site twice). The body is read whole before it is kept (no connection is held open
// while the other files arrive), into a plain response: a browser refuses a redirected response
// as a page's own, as a host's redirect from index.html to its folder would give.
async function fetchChecked(url) {
  const response = await fetch(new Request(url, { integrity: Files.get(url), cache: 'no-cache', credentials: 'same-origin' }));
  if (!response.ok) throw new Error(`${url}: HTTP ${response.status}`);
  return new Response(await response.blob(), { status: response.status, statusText: response.statusText, headers: response.headers });
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    // Every file first, then the cache: a failed or changed file fails the install, and the build
    // before (if any) keeps serving.
    const urls = [...Files.keys()];
    const responses = await Promise.all(urls.map(fetchChecked));
    const cache = await caches.open(CacheName);
    try {
      await Promise.all(urls.map((url, i) => cache.put(url, responses[i])));
    } catch (error) {
      await caches.delete(CacheName);
      throw error;
    }
  })());
});

// Once no page of an older build is open: the older builds' caches of this site go (never those
// of other sites on the same origin, nor those of this site at another address).
self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((name) => name.startsWith(Prefix) && name !== CacheName).map((name) => caches.delete(name)))));
});

// The file of the build a request asks for, or null: the site's address itself is its page.
function buildFile(request) {
  if (request.method !== 'GET') return null;
  const url = new URL(request.url);
  url.hash = '';
  if (request.mode === 'navigate') {
    url.search = '';
    if (url.href === self.registration.scope) return Page;
  }
  return Files.has(url.href) ? url.href : null;
}

self.addEventListener('fetch', (event) => {
  const url = buildFile(event.request);
  if (!url) return; // not the build's: the network, as without a service worker
  // The file is kept again once it has been answered; a cache that refuses it (or cannot be read)
  // costs the visit nothing, and the file is fetched again the next time.
  let storing = null;
  const answer = (async () => {
    let cache = null;
    try {
      cache = await caches.open(CacheName);
      const kept = await cache.match(url);
      if (kept) return kept;
    } catch (error) {
      console.warn(`The cache of build ${Build.version} cannot be read: ${error}`);
    }
    const response = await fetchChecked(url);
    if (cache) {
      storing = cache.put(url, response.clone()).catch((error) => {
        console.warn(`${url} was answered but not kept: ${error}`);
      });
    }
    return response;
  })();
  event.respondWith(answer);
  event.waitUntil(answer.then(() => storing, () => {}));
});
