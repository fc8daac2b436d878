// Web addresses the page opens in the stitcher's browser.
export const PROJECT_URL = 'https://github.com/tramelia/tramelia';
export const PRIVACY_URL = `${PROJECT_URL}#privacy`;
export const DONATE_URL = 'https://www.paypal.com/donate/?hosted_button_id=TRAMELIA';
