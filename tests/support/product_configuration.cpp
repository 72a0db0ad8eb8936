/*
 * Builds the XML reply by joining fixed text with the fields of a Product. Values go in as they
 * stand, so one with an ampersand or angle bracket must already be escaped for XML.
 */
#include "support/product_configuration.h"

namespace zk::test {

// An empty field still yields its element: a default Product has an empty Md5 but Software_id 301.
// Filesize is 0 for every product.
std::string configurationXml(const Product& p) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Downloader>\n"
         "  <Downloader_id>46</Downloader_id>\n"
         "  <Software_id>" +
         p.softwareId +
         "</Software_id>\n"
         "  <Site_id>102</Site_id>\n"
         "  <Software_name>Zendrik Lumivo</Software_name>\n"
         "  <Software_version>" +
         p.version +
         "</Software_version>\n"
         "  <Process_name>" +
         p.processName +
         "</Process_name>\n"
         "  <Download_url>" +
         p.downloadUrl +
         "</Download_url>\n"
         "  <Extra_download_url>" +
         p.extraUrl +
         "</Extra_download_url>\n"
         "  <Cnet_download_url>" +
         p.cnetUrl +
         "</Cnet_download_url>\n"
         "  <Md5>" +
         p.md5 +
         "</Md5>\n"
         "  <Md5_extra>" +
         p.md5Extra +
         "</Md5_extra>\n"
         "  <Filesize>0</Filesize>\n"
         "</Downloader>\n";
}

} // namespace zk::test
