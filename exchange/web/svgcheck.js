// The host page's SVG check for an exported lesson. Browsers of today show SVG themselves, so the
// check has nothing to install; emitSVG writes the embedding element with the attribute text it
// is given, under the SVG type browsers know.
function checkAndGetSVGViewer() {
  return true;
}

function emitSVG(attributes) {
  document.write('<embed ' + attributes.replace('image/svg-xml', 'image/svg+xml') + ' />');
}
