/** The platform named in the About line, from the web view's user agent. */
export function platformName(userAgent: string): string {
  if (/Macintosh|Mac OS X/.test(userAgent)) return "Mac";
  if (/Linux|X11/i.test(userAgent)) return "Linux";
  return "Windows";
}
