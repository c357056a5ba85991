// Writes one SVG document per style of the npm package svg-patterns, with its default options, into the
// folder given: a square filled with the pattern, as the package's own example does.
'use strict'
const fs = require('fs')
const path = require('path')
const patterns = require('svg-patterns')
const stringify = require('virtual-dom-stringify')

const folder = process.argv[2]
const styles = ['caps', 'circles', 'crosses', 'hexagons', 'lines', 'nylon', 'rhombic', 'rhombic3d', 'squares',
    'waves', 'woven']
for (const style of styles) {
    const pattern = patterns[style]({})
    const svg = '<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200">\n' +
        `<defs>${stringify(pattern)}</defs>\n` +
        `<rect width="200" height="200" style="fill: ${pattern.url()}"/>\n</svg>\n`
    fs.writeFileSync(path.join(folder, `svg-patterns-${style}.svg`), svg)
}
