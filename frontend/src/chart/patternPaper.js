// The printed pattern's paper for the paper selector's choice: A4 and A3 as chosen; for the
// screen size, the system's own paper (its locale's: US Letter where that is the custom, else A4).
export const patternPaper = (paper) => ({ A4: 'a4', A3: 'a3' })[paper] ?? 'system';
