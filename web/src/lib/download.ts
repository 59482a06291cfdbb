// Hands bytes fetched by the client to the browser as a file download.

// Long enough for the browser to have taken the bytes from the object URL.
const releaseAfterMs = 10_000;

export function saveDownload(blob: Blob, fileName: string): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = fileName;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), releaseAfterMs);
}
