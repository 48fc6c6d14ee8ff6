#include "HtmlSite.h"

namespace fragtally::report {

// The window's colours: the dark-to-orange background picture, the dark red
// panel with its black outline behind the table, the maroon frame of the
// map picture and of the header cells with light grey captions, rows light
// grey and white, kills and frags per minute navy, deaths dark grey, all
// bold. Fonts are the reader's own: nothing is fetched.
//
// A phone shows the tables one under the other; a table wider than the
// screen scrolls sideways inside its panel, and the page never does.
const std::string_view kSiteStyle = R"css(/* fragtally-report: the colours of the Fragtally window */
* { box-sizing: border-box; }
html { background-color: #140704; }
body {
  margin: 0 auto;
  padding: 8px;
  max-width: 1200px;
  min-height: 100vh;
  color: #e0e0e0;
  background-color: #140704;
  background-image: linear-gradient(175deg, #0d0402 0%, #2e1006 25%, #7a300c 55%, #c4561a 85%, #d0621e 100%);
  background-attachment: fixed;
  font: 13px/1.4 Tahoma, Verdana, "DejaVu Sans", sans-serif;
}
a { color: #ffb464; }
a:hover, a:focus { color: #ffffff; }
h1 { margin: 4px 0; font-size: 20px; overflow-wrap: anywhere; }
h2 { margin: 0 0 4px; font-size: 13px; }
p { margin: 6px 0; }
footer { margin-top: 12px; font-size: 11px; color: #e0e0e0; }

.top { display: flex; flex-wrap: wrap; gap: 8px 16px; align-items: flex-start; margin: 8px 0; }
.shot { flex: none; width: 158px; height: 88px; padding: 3px; background: #800000; }
.shot img { display: block; width: 152px; height: 82px; }
.shot.none { display: flex; align-items: center; justify-content: center; padding: 6px;
  text-align: center; font-weight: bold; overflow: hidden; overflow-wrap: anywhere; }
.info { flex: 1 1 260px; min-width: 0; margin: 0; display: grid; grid-template-columns: max-content minmax(0, 1fr);
  gap: 1px 14px; font-weight: bold; font-size: 14px; }
.info dt { white-space: nowrap; }
.info dd { margin: 0; overflow-wrap: anywhere; }

nav.games { display: flex; flex-wrap: wrap; gap: 6px; align-items: center; margin: 8px 0; font-weight: bold; }
nav.games a, nav.games span { padding: 3px 10px; border: 1px solid #000000; }
nav.games a { color: #e0e0e0; background: #800000; text-decoration: none; }
nav.games a:hover, nav.games a:focus { background: #a00000; color: #ffffff; }
nav.games .off { color: #a08070; background: #400000; }
nav.games .here { background: #400000; }

main { display: block; }
.panel { margin: 0 0 8px; padding: 4px; background: #400000; border: 1px solid #000000; }
.scroll { max-width: 100%; overflow-x: auto; }
.none, .count { font-weight: bold; }

table.grid { border-collapse: separate; border-spacing: 1px; font-size: 12px; }
.grid th, .grid td { padding: 1px 5px; white-space: nowrap; }
.grid thead th { background: #800000; color: #e0e0e0; font-weight: normal; text-align: center; }
.grid thead th.name { text-align: left; }
.grid tbody tr:nth-child(odd) > * { background: #e0e0e0; }
.grid tbody tr:nth-child(even) > * { background: #ffffff; }
.grid tbody th, .grid tbody td { color: #000000; }
.grid tbody th { text-align: left; font-weight: normal; }
.grid td { text-align: left; }
.grid td.n, .grid td.k, .grid td.d, .grid td.s, .grid td.f { text-align: center; }
.grid td.k, .grid td.f { color: #000080; font-weight: bold; }
.grid td.d { color: #404040; font-weight: bold; }
.grid td.s { font-weight: bold; }
.grid td.w { white-space: normal; min-width: 12em; }
.grid tbody a { color: #800000; font-weight: bold; }
.grid tbody a:hover, .grid tbody a:focus { color: #c00000; }

.matrix td { min-width: 19px; padding: 1px 2px; text-align: center; }
.matrix td.corner { background: transparent; }
.matrix thead th.v { padding: 4px 2px; vertical-align: bottom; }
.matrix thead th.v span { display: inline-block; writing-mode: vertical-rl; transform: rotate(180deg); }

/* The rankings sort by a click on a heading (a script in the page). */
.grid thead th.sort { cursor: pointer; }
.grid thead th[aria-sort="descending"]::after { content: " \25BC"; }
.grid thead th[aria-sort="ascending"]::after { content: " \25B2"; }
.find input { width: 20em; max-width: 100%; padding: 3px 6px; font: inherit; }
.grid tr.empty td { font-style: italic; }
.info.totals { font-size: 13px; }

/* A phone: the names stay in view while a wide matrix scrolls sideways. */
.matrix tbody th, .matrix td.corner { position: sticky; left: 0; z-index: 1; }
.matrix td.corner { background: #400000; }

@media print {
  @page { size: landscape; margin: 10mm; }
  html, body { background: #ffffff; background-image: none; color: #000000; }
  body { max-width: none; min-height: 0; padding: 0; }
  nav.games, .find, footer { display: none; }
  a { color: #000000; text-decoration: none; }
  .panel { background: #ffffff; border: 0; padding: 0; }
  .scroll { overflow: visible; }
  .grid thead th { background: #d0d0d0; color: #000000; }
  .matrix { font-size: 8px; }
  .matrix td { min-width: 0; }
  .matrix tbody th, .matrix td.corner { position: static; background: #ffffff; }
  h1, h2 { break-after: avoid; page-break-after: avoid; }
  .panel, tr { break-inside: avoid; page-break-inside: avoid; }
}
)css";

}  // namespace fragtally::report
