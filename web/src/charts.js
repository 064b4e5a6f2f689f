// The charts of eps' and eps'' and of n' and n'' over humidity: the real
// part on the left axis, the imaginary part on the right, so that both fill
// the height. Series are told apart without colour too: the real part has
// filled markers, the imaginary part open ones, and each material its own
// dashes.

// Okabe and Ito's colours, which those with a colour vision deficiency
// also tell apart.
export const colours = ['#0072b2', '#d55e00', '#009e73', '#cc79a7', '#e69f00', '#56b4e9'];
const dashes = [[], [10, 5], [2, 4], [10, 4, 2, 4], [16, 6], [5, 5]];

// The two charts of `materials` (each { name, humidity, real, loss,
// indexReal, indexImaginary }), all at the same humidities.
export function materialSeries(materials) {
  const chart = (title, realName, imaginaryName, real, imaginary) => {
    const series = [];
    const data = [materials[0].humidity];
    materials.forEach((material, i) => {
      const prefix = material.name ? `${material.name}: ` : '';
      series.push({ label: `${prefix}${realName}`, scale: 'real', material: i, filled: true });
      data.push(material[real]);
      series.push({ label: `${prefix}${imaginaryName}`, scale: 'imaginary', material: i, filled: false });
      data.push(material[imaginary]);
    });
    return { title, realName, imaginaryName, series, data };
  };
  return [
    chart("Permittivity eps' - i*eps''", "eps'", "eps''", 'real', 'loss'),
    chart("Refractive index n' - i*n''", "n'", "n''", 'indexReal', 'indexImaginary'),
  ];
}

// uPlot's options for one chart; `text` makes every number text (the core's).
export function chartOptions(chart, text) {
  const axisStyle = { stroke: '#222', grid: { stroke: '#ddd' }, ticks: { stroke: '#bbb' } };
  const ticks = (_, splits) => splits.map((value) => text.tick(value));
  const styles = chart.series.map((series) => {
    const colour = colours[(series.material * 2 + (series.filled ? 0 : 1)) % colours.length];
    const dash = dashes[(series.material + (series.filled ? 0 : 1)) % dashes.length];
    return { colour, dash, fill: series.filled ? colour : '#fff' };
  });
  return {
    title: chart.title,
    scales: { x: { time: false }, real: {}, imaginary: {} },
    legend: {
      live: true,
      // The legend's markers show each series' dashes and markers too.
      markers: {
        width: 2,
        dash: (_, i) => (i === 0 || styles[i - 1].dash.length === 0 ? 'solid' : styles[i - 1].dash[0] <= 2 ? 'dotted' : 'dashed'),
        fill: (_, i) => (i === 0 ? '' : styles[i - 1].fill),
      },
    },
    cursor: { points: { size: 9 } },
    series: [
      { label: 'humidity in %', value: (_, value) => (value == null ? '' : text.humidity(value)) },
      ...chart.series.map((series, i) => ({
        label: series.label,
        scale: series.scale,
        stroke: styles[i].colour,
        width: 2,
        dash: styles[i].dash,
        points: { show: true, size: 7, stroke: styles[i].colour, fill: styles[i].fill, width: 2 },
        value: (_, value) => (value == null ? '' : text.value(value)),
      })),
    ],
    axes: [
      { ...axisStyle, label: 'relative humidity in %', values: ticks },
      { ...axisStyle, scale: 'real', label: chart.realName, values: ticks, size: 64 },
      { ...axisStyle, scale: 'imaginary', label: chart.imaginaryName, side: 1, values: ticks, size: 64, grid: { show: false } },
    ],
  };
}
